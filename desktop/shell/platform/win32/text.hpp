#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace korvel::desktop::platform::win32 {

// UTF-8 to UTF-16 for the wide Windows calls.
std::wstring widen(std::string_view text);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string narrow(std::wstring_view text);

// The HRESULT of a Win32 error: 0x80070000 with the error's low 16 bits.
unsigned long hresult_of(DWORD error);

// The system's message for the error, a blank and "(0x%08X)" with its HRESULT, or the code
// alone when the system has no message for it.
std::string error_description(DWORD error);

}  // namespace korvel::desktop::platform::win32
