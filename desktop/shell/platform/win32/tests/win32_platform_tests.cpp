// The Windows platform layer against the real system calls (run under wine in CI):
// the single-instance mutex, the Credential Manager, the Run key, the window search and
// raise, the tray thread and the notification balloons. Prints "N passed, N failed" and exits
// non-zero on a failure.
#include <windows.h>
// windows.h first: the headers below need its definitions.
#include <objbase.h>
#include <wincred.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/shell/platform/embedded.hpp"
#include "desktop/shell/platform/launch_at_login.hpp"
#include "desktop/shell/platform/notifier.hpp"
#include "desktop/shell/platform/single_instance.hpp"
#include "desktop/shell/platform/token_store.hpp"
#include "desktop/shell/platform/tray.hpp"
#include "desktop/shell/platform/win32/notifier_win32.hpp"
#include "desktop/shell/platform/win32/text.hpp"
#include "desktop/shell/platform/win32/tray_win32.hpp"
#include "desktop/shell/platform/window.hpp"

namespace platform = korvel::desktop::platform;
namespace win32 = korvel::desktop::platform::win32;

namespace {

// Both counters are changed only through check, and wmain turns them into the summary and the exit
// code.
int passed = 0;
int failed = 0;

// A failed check is counted and printed but does not stop the test, so code that depends on a
// checked result still needs its own guard, as with the `raw` pointer further down.
void check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAIL: %s\n", what.c_str());
  }
}

// Never reads the value, so it also works for results of type void.
template <typename T>
std::string show(const std::expected<T, std::string>& result) {
  return result ? std::string("success") : "error \"" + result.error() + "\"";
}

// Wine's ntdll exports this extra function and the one of Windows does not, so its presence tells
// the two apart.
bool running_under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Handles what is queued for this thread and returns as soon as the queue is empty, so window
// changes made by a test take effect before it checks them.
void pump_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// ---- single instance -------------------------------------------------------------------

void test_single_instance() {
  using Outcome = platform::InstanceClaim::Outcome;
  const std::string name = "Local\\KorvelDesktop_00112233445566ff";
  auto first = platform::claim_single_instance(name);
  check(first.outcome == Outcome::Only && first.guard != nullptr, "first claim holds the mutex");
  // The claim tests whether the name exists, not who owns it, so a second claim within one process
  // is refused just as one from another process would be.
  auto second = platform::claim_single_instance(name);
  check(second.outcome == Outcome::AlreadyRunning && second.guard == nullptr,
        "second claim sees that the mutex exists");
  auto other = platform::claim_single_instance("Local\\KorvelDesktop_ffeeddccbbaa9988");
  check(other.outcome == Outcome::Only, "another data directory's name is independent");
  // The refused claim has closed its own handle, so dropping this guard closes the last one and
  // the system removes the mutex.
  first.guard.reset();
  auto again = platform::claim_single_instance(name);
  check(again.outcome == Outcome::Only, "the name is free again once the guard is dropped");
  // A backslash in a kernel object name separates a namespace, and this one does not exist, so
  // creation itself fails.
  auto bad = platform::claim_single_instance("NoSuchNamespace\\KorvelDesktop_0");
  check(bad.outcome == Outcome::Failed && bad.guard == nullptr,
        "a mutex that cannot be created fails the claim");
}

// ---- session tokens --------------------------------------------------------------------

struct TargetCase {
  std::string_view id;
  std::string_view expected;  // the target, or the failure text
  bool ok;
};

void test_credential_target() {
  // U+0085 appears twice on purpose: at the end of an id it is white space and is trimmed, while
  // between two letters it is a control character and is refused. Literals such as "a\x7F" "b" are
  // split because a hex escape takes in every hex digit that follows, and the letter b is one.
  const TargetCase cases[] = {
      {"srv-1", "Vessamy:token:srv-1", true},
      {"  srv-1\n", "Vessamy:token:srv-1", true},
      {"\xE3\x80\x80srv-1\xC2\x85", "Vessamy:token:srv-1", true},
      {"", "Server ID cannot be empty", false},
      {" \t\r\n", "Server ID cannot be empty", false},
      {"a/b", "Server ID contains invalid characters", false},
      {"a\\b", "Server ID contains invalid characters", false},
      {"a\"b", "Server ID contains invalid characters", false},
      {"a'b", "Server ID contains invalid characters", false},
      {"a\tb", "Server ID contains invalid characters", false},
      {"a\xC2\x85"
       "b",
       "Server ID contains invalid characters", false},
      {"a\x7F"
       "b",
       "Server ID contains invalid characters", false},
      {"a\xFF"
       "b",
       "Server ID contains invalid characters", false},
  };
  for (const auto& c : cases) {
    auto target = platform::credential_target(c.id);
    // The state is tested before the value or the error is read, since each may be read only in
    // its own state.
    const bool ok =
        c.ok ? (target && *target == c.expected) : (!target && target.error() == c.expected);
    check(ok, "credential_target(\"" + std::string(c.id) + "\") gave " + show(target));
  }
  // The blank id trims to nothing, so all three operations must pass on the text of
  // credential_target unchanged. Their result types differ, so only the error strings are
  // compared.
  for (auto* op : {"load", "store", "delete"}) {
    std::string error;
    if (std::string_view(op) == "load") {
      error = platform::load_session_token(" ").error();
    } else if (std::string_view(op) == "store") {
      error = platform::store_session_token(" ", "t").error();
    } else {
      error = platform::delete_session_token(" ").error();
    }
    check(error == "Server ID cannot be empty", std::string(op) + " validates the server id");
  }
}

// Writes a blob under a server's target the way another writer might have left it.
void write_raw_credential(std::string_view server, std::string_view blob) {
  // The target is spelled out here instead of being taken from credential_target, so a change of
  // the stored name's format makes the tests fail.
  std::wstring target = win32::widen("Vessamy:token:" + std::string(server));
  CREDENTIALW credential = {};
  credential.Type = CRED_TYPE_GENERIC;
  // The structure's fields are pointers to non-const data, hence the non-const string here and the
  // cast for the blob below.
  credential.TargetName = target.data();
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(blob.data()));
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  check(CredWriteW(&credential, 0) != FALSE, "raw credential written");
}

void test_token_round_trip() {
  auto missing = platform::load_session_token("never-stored");
  // The result has two layers: the outer one says that the load worked, the inner one whether
  // there is a token.
  check(missing && !missing->has_value(), "a server without a token loads none");
  check(platform::delete_session_token("never-stored").has_value(),
        "deleting a token that does not exist succeeds");

  // The ids in this block differ only in outer white space, so they must all reach one credential:
  // the second store replaces the first token, and the load with a trailing tab finds it.
  check(platform::store_session_token(" srv-1 ", "first").has_value(), "token stored");
  check(platform::store_session_token("srv-1", "second\n").has_value(), "token replaced");
  auto loaded = platform::load_session_token("srv-1\t");
  check(loaded && *loaded == std::optional<std::string>("second\n"),
        "the trimmed id reads the second token, trailing line feed kept");

  // Reads the credential past the platform layer to check the stored fields themselves, which a
  // load through the same layer could not show.
  PCREDENTIALW raw = nullptr;
  const std::wstring target = win32::widen("Vessamy:token:srv-1");
  check(CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &raw) != FALSE,
        "the credential has the trimmed target");
  if (raw != nullptr) {
    check(raw->Type == CRED_TYPE_GENERIC && raw->Persist == CRED_PERSIST_LOCAL_MACHINE,
          "generic credential persisted for the local machine");
    check(raw->UserName != nullptr && std::wstring_view(raw->UserName) == L"korvel-session",
          "user name korvel-session");
    // "second\n" is 7 bytes; a stored terminator would make it 8.
    check(raw->CredentialBlobSize == 7 && raw->AttributeCount == 0,
          "blob is the token's bytes without a terminator");
    // CredReadW allocates the record, and CredFree must release it; the strings inside belong to
    // the same block.
    CredFree(raw);
  }

  check(platform::delete_session_token("srv-1").has_value(), "token deleted");
  auto gone = platform::load_session_token("srv-1");
  check(gone && !gone->has_value(), "a deleted token loads none");
  check(platform::delete_session_token("srv-1").has_value(), "deleting twice is harmless");

  // Four characters in five bytes, so a conversion to another encoding on the way in or out would
  // change the result.
  const std::string utf8_token = "t\xC3\xA9st";
  check(platform::store_session_token("srv-2", utf8_token).has_value(), "UTF-8 token stored");
  auto utf8_loaded = platform::load_session_token("srv-2");
  check(utf8_loaded && *utf8_loaded == std::optional<std::string>(utf8_token),
        "UTF-8 token round-trips byte for byte");

  // Written directly, so this tests how a load treats a blank blob whatever store_session_token
  // would do with one.
  write_raw_credential("srv-3", "   ");
  auto blank = platform::load_session_token("srv-3");
  check(blank && !blank->has_value(), "a blob of three blanks loads none");

  // The explicit length gives the four bytes a, b, FF and c. FF can start no sequence, so the
  // decoder reports 1 byte at index 2, which is the text expected below.
  write_raw_credential("srv-4", std::string_view("ab\xFF"
                                                 "c",
                                                 4));
  auto corrupt = platform::load_session_token("srv-4");
  check(
      !corrupt && corrupt.error() ==
                      "Corrupted credential token: invalid utf-8 sequence of 1 bytes from index 2",
      "a blob that is not UTF-8 is reported: " + show(corrupt));

  // wine does not enforce the Credential Manager's blob limit; Windows does.
  if (!running_under_wine()) {
    // One byte over the limit, the smallest token that must fail.
    const std::string huge(CRED_MAX_CREDENTIAL_BLOB_SIZE + 1, 'x');
    auto too_big = platform::store_session_token("srv-5", huge);
    check(!too_big &&
              too_big.error().starts_with("Failed to store token in Windows Credential Manager: "),
          "a token over the Credential Manager's limit fails: " + show(too_big));
  }
}

void test_error_description() {
  // ERROR_NOT_FOUND is 1168, or 0x490, and the HRESULT form of a Win32 error puts 0x8007 above it.
  check(win32::hresult_of(ERROR_NOT_FOUND) == 0x80070490UL, "HRESULT of ERROR_NOT_FOUND");
  const std::string text = win32::error_description(ERROR_ACCESS_DENIED);
  // The words of a system message depend on the language, so only the code at the end is compared;
  // the bare code is accepted for a system that has no text.
  check(text.ends_with("(0x80070005)") || text == "0x80070005",
        "error description ends with the HRESULT: \"" + text + "\"");
}

// ---- launch at login -------------------------------------------------------------------

std::optional<std::wstring> run_value() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  wchar_t data[512] = {};
  // Leaves the last of the 512 units out of the size offered. A registry string may be stored
  // without a terminator, and the zero that stays there ends it in that case.
  DWORD size = sizeof data - sizeof(wchar_t);
  DWORD type = 0;
  const LSTATUS status =
      RegQueryValueExW(key, L"Vessamy", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  // A value of another type counts as none, so the comparison in the test also proves REG_SZ.
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::wstring(data);
}

void test_launch_at_login() {
  // The path contains a space, the case for which the entry needs its quotes.
  const std::filesystem::path exe = L"C:\\Program Files\\Vessamy\\vessamy.exe";
  auto registered = platform::register_launch_at_login(exe);
  check(registered.has_value(), "Run value written: " + show(registered));
  check(run_value() == std::optional<std::wstring>(L"\"C:\\Program Files\\Vessamy\\vessamy.exe\""),
        "Run value holds the quoted executable path as REG_SZ");
  auto removed = platform::unregister_launch_at_login();
  check(removed.has_value() && !run_value().has_value(), "Run value deleted");
  check(platform::unregister_launch_at_login().has_value(),
        "deleting a Run value that is not there succeeds");
}

// ---- window search and raise -----------------------------------------------------------

constexpr wchar_t kFrameClass[] = L"VessamyTestFrame";
// A second class allows a window with the right title but the wrong class, which the raise must
// leave alone.
constexpr wchar_t kOtherClass[] = L"VessamyTestOther";

// The style lacks WS_VISIBLE, so the window starts hidden and the tests decide when it is shown.
HWND make_window(const wchar_t* window_class, const wchar_t* title) {
  return CreateWindowExW(0, window_class, title, WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

void register_classes() {
  // Several tests call this. Registering a class again fails and leaves the first registration in
  // place, so the result is not looked at.
  for (const wchar_t* name : {kFrameClass, kOtherClass}) {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = name;
    RegisterClassExW(&window_class);
  }
}

// The child half of the test: holds a window titled "Vessamy" in another process.
int hold_window(const wchar_t* ready_event, const wchar_t* quit_event) {
  register_classes();
  HWND window = make_window(kFrameClass, L"Vessamy");
  // Shown without activation, so the child does not take the foreground from the parent's windows.
  ShowWindow(window, SW_SHOWNOACTIVATE);
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready_event);
  HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, quit_event);
  // Signalled only after the window exists and is shown, because the parent starts its search as
  // soon as this event is set.
  SetEvent(ready);
  // Waits at most about 300 * 50 ms = 15 s, so the child ends even if the parent never sets the
  // event. Messages are handled between the waits, since calls from other processes can depend on
  // this window answering.
  for (int i = 0; i < 300 && WaitForSingleObject(quit, 50) == WAIT_TIMEOUT; ++i) pump_messages();
  DestroyWindow(window);
  return 0;
}

// Holds open handles; each start_child_window needs one stop_child_window to end the process and
// close them.
struct ChildWindow {
  PROCESS_INFORMATION process = {};
  HANDLE quit = nullptr;
  bool running = false;
};

ChildWindow start_child_window() {
  ChildWindow child;
  // Both events must exist before the child starts, because it only opens them by name. They are
  // manual-reset, so a signal set before the other side waits is not lost.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, L"VessamyTestReady");
  child.quit = CreateEventW(nullptr, TRUE, FALSE, L"VessamyTestQuit");
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // CreateProcessW may write to the command line, so it is passed as a modifiable string.
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --hold-window";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &child.process)) {
    // True only when the child reported its window within 15 s; a start that failed leaves it
    // false.
    child.running = WaitForSingleObject(ready, 15000) == WAIT_OBJECT_0;
  }
  CloseHandle(ready);
  return child;
}

void stop_child_window(ChildWindow& child) {
  // The quit signal comes before the wait, which then returns when the child has exited and its
  // window is gone. Later searches through all processes rely on that.
  SetEvent(child.quit);
  if (child.process.hProcess != nullptr) {
    WaitForSingleObject(child.process.hProcess, 15000);
    CloseHandle(child.process.hProcess);
    CloseHandle(child.process.hThread);
  }
  CloseHandle(child.quit);
}

void test_window_search_and_raise() {
  register_classes();
  ChildWindow child = start_child_window();
  check(child.running, "a window titled Vessamy is open in another process");
  HWND beta = make_window(kOtherClass, L"Vessamy Beta");
  HWND main_window = make_window(kFrameClass, L"Vessamy");
  HWND decoy = make_window(kOtherClass, L"Vessamy");
  pump_messages();

  // Both windows belong to this process and have the exact title, so either is a right answer
  // until the decoy is destroyed below.
  HWND found = static_cast<HWND>(platform::find_app_window("Vessamy"));
  check(found == main_window || found == decoy,
        "find_app_window takes this process's window, not the other process's or a prefix");
  check(platform::find_app_window("Vessamy Be") == nullptr, "a title prefix does not match");
  check(platform::find_app_window("Vessamy Beta") == beta, "an exact longer title matches");
  DestroyWindow(decoy);
  check(platform::find_app_window("Vessamy") == main_window, "the one own window is found");

  platform::bring_window_to_front(nullptr);  // must be harmless
  platform::bring_window_to_front(main_window);
  pump_messages();
  check(IsWindowVisible(main_window) && GetForegroundWindow() == main_window,
        "bring_window_to_front shows a hidden window and makes it the foreground");

  platform::hide_window(main_window);
  pump_messages();
  check(!IsWindowVisible(main_window), "hide_window hides the window");

  // The window is hidden at this point; minimising makes it visible as an icon, so the next call
  // has to restore it and not merely show it.
  ShowWindow(main_window, SW_MINIMIZE);
  pump_messages();
  platform::bring_window_to_front(main_window);
  pump_messages();
  check(!IsIconic(main_window) && IsWindowVisible(main_window), "a minimised window is restored");

  // A later start finds the window by class and title and raises it from a hidden state.
  // FindWindowW looks at every process, so the other process's window goes first.
  stop_child_window(child);
  // Hides the target and brings another window up first, so the checks after the raise cannot pass
  // on a state left over from the steps before.
  ShowWindow(main_window, SW_HIDE);
  SetForegroundWindow(beta);
  ShowWindow(beta, SW_SHOW);
  pump_messages();
  // The class given is a true prefix of "VessamyTestFrame", which shows that the class is matched
  // by its beginning. The first argument is ignored on Windows.
  platform::raise_running_instance("Local\\KorvelDesktop_0", "VessamyTestFr", "Vessamy");
  pump_messages();
  check(IsWindowVisible(main_window), "raise_running_instance shows the hidden window");
  check(GetForegroundWindow() == main_window, "raise_running_instance makes it the foreground");
  // The same title under another class is not the program's window.
  ShowWindow(main_window, SW_HIDE);
  // The decoy is gone, so the only window of this class is titled "Vessamy Beta". Class and title
  // must match on the same window.
  platform::raise_running_instance("Local\\KorvelDesktop_0", "VessamyTestOther", "Vessamy");
  pump_messages();
  check(!IsWindowVisible(main_window), "a window of another class is not raised");
  // The reverse case: `beta` has this title but the other class, and the main window has the class
  // but another title.
  platform::raise_running_instance("Local\\KorvelDesktop_0", "VessamyTestFrame", "Vessamy Beta");
  pump_messages();
  check(!IsWindowVisible(main_window), "a window of another title is not raised");

  DestroyWindow(main_window);
  DestroyWindow(beta);
}

// ---- tray --------------------------------------------------------------------------------

struct DecodeCase {
  std::string_view name;
  std::vector<unsigned char> png;
  // Only the width varies, as the check below expects a height of 1 for each case.
  std::uint32_t width;
  std::vector<std::uint8_t> rgba;
};

void test_png_decoding() {
  const std::vector<DecodeCase> cases = {
      {"grey",
       {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00,
        0x00, 0xd1, 0x49, 0x20, 0x56, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0x70, 0x38, 0x00, 0x00, 0x01, 0x43, 0x01, 0x01, 0x05, 0x11, 0x77, 0x7c,
        0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82},
       2,
       {0x40, 0x40, 0x40, 0xFF, 0xC0, 0xC0, 0xC0, 0xFF}},
      {"grey with alpha",
       {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x04, 0x00, 0x00,
        0x00, 0xb5, 0x1c, 0x0c, 0x02, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0x68, 0x50, 0x00, 0x00, 0x01, 0x23, 0x00, 0xa1, 0x95, 0x0c, 0x06, 0xe9,
        0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82},
       1,
       {0x80, 0x80, 0x80, 0x20}},
      {"rgb",
       {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0x60, 0x64, 0x62, 0x06, 0x00, 0x00, 0x0e, 0x00, 0x07, 0xd7, 0x6f, 0xe4,
        0x78, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82},
       1,
       {0x01, 0x02, 0x03, 0xFF}},
  };
  for (const auto& c : cases) {
    // The result is always four bytes per pixel: the grey cases repeat their value in three
    // channels, and images without alpha come out with 0xFF.
    auto image = win32::decode_png_rgba(c.png);
    check(image && image->width == c.width && image->height == 1 && image->pixels == c.rgba,
          "PNG " + std::string(c.name) + " decodes to RGBA");
  }
  // Begins like the PNG signature and then departs from it.
  const unsigned char garbage[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
  check(!win32::decode_png_rgba(garbage), "bytes that are no PNG do not decode");

  auto icon = win32::decode_png_rgba(platform::tray_icon_png());
  check(icon && icon->width == 64 && icon->height == 64 && icon->pixels.size() == 64 * 64 * 4,
        "the embedded icon is 64 x 64 RGBA");
  if (icon) {
    // Rows are stored one after another, four bytes per pixel, with alpha at offset 3: pixel (32,
    // 32) starts at (32 * 64 + 32) * 4 = 8320.
    const auto pixel = [&](int x, int y) { return &icon->pixels[(y * 64 + x) * 4]; };
    check(pixel(0, 0)[3] == 0, "the icon's corner is transparent");
    check(pixel(32, 32)[3] == 0xFF, "the icon's centre is opaque");
  }
}

// Polls for up to 200 * 10 ms = 2 s until `count` commands have come, then collects once more
// after a pause. It can return more than `count`, which lets the callers' exact comparisons catch
// surplus commands; with a count of 0 only the pause is waited.
std::vector<platform::TrayCommand> wait_for_commands(platform::TrayCommandQueue& queue,
                                                     std::size_t count) {
  std::vector<platform::TrayCommand> seen;
  for (int i = 0; i < 200 && seen.size() < count; ++i) {
    for (auto c : queue.take_all()) seen.push_back(c);
    if (seen.size() < count) Sleep(10);
  }
  Sleep(50);
  for (auto c : queue.take_all()) seen.push_back(c);
  return seen;
}

void test_tray(bool expect_icon) {
  using platform::TrayCommand;
  auto queue = std::make_shared<platform::TrayCommandQueue>();
  auto tray = platform::start_tray(queue);
  check(tray->available() == expect_icon,
        std::string("tray_available is ") + (tray->available() ? "true" : "false"));
  // The cast relies on start_tray returning a Win32Tray in this build. The window takes the test's
  // messages in place of the real icon.
  HWND window = static_cast<win32::Win32Tray&>(*tray).message_window();
  check(window != nullptr, "the tray thread has its hidden window");

  // Only a released left button is a click; nothing else of the mouse posts a command.
  for (UINT mouse :
       {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK, WM_MBUTTONUP}) {
    // SendMessageW returns only after the tray thread has handled the message, so any command is
    // already queued when the queue is read.
    SendMessageW(window, win32::kTrayCallbackMessage, 1, mouse);
  }
  check(wait_for_commands(*queue, 0).empty(), "pointer moves and presses post nothing");

  // 99 stands for an id the menu does not have and comes last: a command posted for it would
  // appear as a fourth entry.
  for (UINT item : {win32::kTrayShowId, win32::kTrayHideId, win32::kTrayQuitId, 99u}) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(item, 0), 0);
  }
  check(wait_for_commands(*queue, 3) ==
            std::vector<TrayCommand>{TrayCommand::Show, TrayCommand::Hide, TrayCommand::Quit},
        "the menu items post show, hide and quit in order; an unknown item nothing");

  // A left click posts show and opens the menu; a right click only opens the menu.
  PostMessageW(window, win32::kTrayCallbackMessage, 1, WM_LBUTTONUP);
  // The click is posted and not sent because an open menu runs its own message loop, and a send
  // would block until the menu closed.
  const auto after_left = wait_for_commands(*queue, 1);
  // Closes the open menu, which would otherwise keep the tray thread in the menu's loop.
  PostMessageW(window, WM_CANCELMODE, 0, 0);
  check(after_left == std::vector<TrayCommand>{TrayCommand::Show}, "a left click posts show");
  PostMessageW(window, win32::kTrayCallbackMessage, 1, WM_RBUTTONUP);
  // Gives the menu time to open, so the cancel message reaches an open menu and not the moment
  // before it.
  Sleep(100);
  PostMessageW(window, WM_CANCELMODE, 0, 0);
  check(wait_for_commands(*queue, 0).empty(), "a right click posts nothing");
  // The thread still answers after its menus closed.
  check(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr) != 0,
        "the tray thread's message loop runs on");
}

// ---- notification balloons ----------------------------------------------------------------

void test_notification_record() {
  register_classes();
  HWND window = make_window(kFrameClass, L"Vessamy");
  const NOTIFYICONDATAW data =
      win32::notification_icon_data(window, "Alice in #general", "hello \xC3\xA9");
  check(data.cbSize == 976 && data.hWnd == window && data.uID == 0x4B4F5256,
        "the record: its whole size, the main window, the id KORV");
  // 0x1C is NIF_TIP (4), NIF_STATE (8) and NIF_INFO (0x10) together. NIF_MESSAGE and NIF_ICON are
  // absent, which fits the empty callback and icon.
  check(data.uFlags == 0x1C && data.uCallbackMessage == 0 && data.hIcon == nullptr,
        "tip, state and info flags; no callback message, no icon");
  check(std::wstring_view(data.szTip) == L"Vessamy", "the tip Vessamy");
  check(data.dwState == NIS_HIDDEN && data.dwStateMask == NIS_HIDDEN,
        "the icon itself stays hidden");
  check(std::wstring_view(data.szInfoTitle) == L"Alice in #general" &&
            std::wstring_view(data.szInfo) == L"hello \u00E9",
        "title and body in UTF-16");
  check(data.uTimeout == 0 && data.dwInfoFlags == NIIF_INFO && data.hBalloonIcon == nullptr,
        "an information balloon without a time-out or an icon of its own");
  const GUID zero = {};
  check(std::memcmp(&data.guidItem, &zero, sizeof zero) == 0, "no GUID");

  const std::string long_body(300, 'b');
  const std::string long_title(70, 't');
  const NOTIFYICONDATAW cut = win32::notification_icon_data(window, long_title, long_body);
  // The fields hold 256 and 64 units, so these lengths leave exactly one for the terminator.
  check(std::wcslen(cut.szInfo) == 255 && std::wcslen(cut.szInfoTitle) == 63,
        "a 300-character body is cut to 255 units, a 70-character title to 63");
  // 62 letters and an emoji: the emoji's two units do not fit in 63.
  const std::wstring split = win32::cut_utf16(std::string(62, 'a') + "\xF0\x9F\x98\x80", 63);
  // The text is 62 + 2 = 64 units; the cut to 63 ends on the lead surrogate, which is dropped too,
  // leaving 62.
  check(split == std::wstring(62, L'a'), "a surrogate pair is never split");
  // Here 61 + 2 = 63 units fit the limit, so the text comes back whole.
  check(win32::cut_utf16(std::string(61, 'a') + "\xF0\x9F\x98\x80", 63).size() == 63,
        "a pair that fits is kept");
  DestroyWindow(window);
}

void test_notifications(bool expect_tray) {
  // Must run before this test makes its window, and needs the earlier tests to have destroyed
  // theirs, since any window of this process titled "Vessamy" would be found.
  auto no_window = platform::show_desktop_notification("t", "b");
  check(!no_window && no_window.error() == "The main window was not found",
        "without the main window nothing is shown: " + show(no_window));

  register_classes();
  HWND window = make_window(kFrameClass, L"Vessamy");
  pump_messages();
  // The first call finds no icon to modify and falls back to adding one; the second modifies it.
  // With no notification area both steps fail, so both results follow `expect_tray`.
  auto first = platform::show_desktop_notification("Bob in #general", "first");
  auto second = platform::show_desktop_notification("DM from Bob", "second");
  pump_messages();
  check(
      first.has_value() == expect_tray && second.has_value() == expect_tray,
      std::string("the balloons ") +
          (expect_tray ? "show in the notification area: " : "fail without a notification area: ") +
          show(first) + ", " + show(second));
  if (expect_tray) {
    // The first balloon added the icon; it is there to be changed.
    NOTIFYICONDATAW probe = win32::notification_icon_data(window, "p", "p");
    // NIM_MODIFY succeeds only for an icon that exists under the same window and id, so a second
    // record built the same way can probe for it.
    check(Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE, "the hidden icon exists afterwards");
    // Removed while its window still exists, so no icon outlives the test.
    Shell_NotifyIconW(NIM_DELETE, &probe);
  }
  DestroyWindow(window);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  // Checked before anything else: start_child_window runs this same program, and without the early
  // return the child would run the whole suite and start children of its own.
  if (!args.empty() && args[0] == L"--hold-window") {
    return hold_window(L"VessamyTestReady", L"VessamyTestQuit");
  }
  // Without the flag the run demands that there is no tray icon and that balloons fail, so the
  // flag has to match the desktop the tests run on.
  bool expect_tray = false;
  for (const auto& arg : args) {
    if (arg == L"--expect-tray") expect_tray = true;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  test_single_instance();
  test_credential_target();
  test_token_round_trip();
  test_error_description();
  test_launch_at_login();
  test_window_search_and_raise();
  test_png_decoding();
  test_tray(expect_tray);
  test_notification_record();
  test_notifications(expect_tray);
  std::printf("%d passed, %d failed\n", passed, failed);
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}
