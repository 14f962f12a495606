#include "desktop/shell/process.hpp"

#include <system_error>

#include "desktop/shell/text_util.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/types.h>

extern char** environ;
#endif

namespace korvel::desktop {

#ifdef _WIN32

namespace {

std::wstring utf8_to_wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  }
  return out;
}

// One argument quoted so that the C run time's splitting gives it back unchanged.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::string last_error_text() {
  return std::system_category().message(static_cast<int>(GetLastError()));
}

}  // namespace

std::expected<void, std::string> start_detached_process(const std::filesystem::path& executable,
                                                        const std::vector<std::string>& args) {
  std::wstring line;
  append_quoted(line, executable.wstring());
  for (const std::string& arg : args) {
    line += L' ';
    append_quoted(line, utf8_to_wide(arg));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(executable.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return std::unexpected(last_error_text());
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return {};
}

#else

std::expected<void, std::string> start_detached_process(const std::filesystem::path& executable,
                                                        const std::vector<std::string>& args) {
  std::string program = executable.string();
  std::vector<std::string> owned;
  owned.reserve(args.size() + 1);
  owned.push_back(program);
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : owned) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // glibc reports a failed exec as the result, so a missing or non-executable file fails here.
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return std::unexpected(std::generic_category().message(rc));
  return {};
}

#endif

}  // namespace korvel::desktop
