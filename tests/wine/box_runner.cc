// Runs a Windows program as the end-to-end tests need it under Wine: starts
// it, waits for its message box, prints the box's text on standard error as
// UTF-8 (CR LF as LF, one closing LF), presses OK, and exits with the
// program's exit status.
//
//   varnel_box_runner.exe PROGRAM [ARGUMENT...]
//
// The program's command line is made by its own splitting rule: an argument
// with a blank, or an empty one, goes between double quotes. When
// VARNEL_RAW_ARGUMENTS is set, it follows the program's name verbatim
// instead, so tests can hand the compiler any raw command line.
//
// When VARNEL_HOLD_FILE is set, the runner keeps that file open for writing
// while the program runs, letting others only read it, as an editor would.
//
// A box unlike the compiler's (another caption, an owner window, an icon, a
// button other than OK) is described on standard error, and the status is
// then 125; 124 means the program did not end in time. A failure without a
// box (the compiler shows one for every failure) is said on standard error,
// with the program's status kept, so a test shows how the program ended.
// windows.h comes first: the other Windows headers build on it.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "tests/wine/window_text.h"

namespace {

using varnel::wine::ClassOf;
using varnel::wine::Utf8;

constexpr wchar_t kCaption[] = L"Varnel 2B  version 1.0";
constexpr ULONGLONG kPatienceMs = 60000;
constexpr int kTimedOut = 124;
constexpr int kUnlikeTheCompilers = 125;

// Raw bytes, so the pipe of the test receives UTF-8 whatever the console's
// code page.
void PrintError(const std::string& bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The text as the terminal shows a message on Linux.
std::string AsTerminalText(const std::wstring& text) {
  std::wstring lf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    lf += text[i];
  }
  return Utf8(lf) + "\n";
}

struct BoxSearch {
  DWORD process;
  HWND box = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<BoxSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search->process || !IsWindowVisible(window) || ClassOf(window) != L"#32770") return TRUE;
  search->box = window;
  return FALSE;
}

struct BoxControls {
  std::vector<HWND> buttons, icons, texts;
};

BOOL CALLBACK ListControl(HWND control, LPARAM param) {
  auto* controls = reinterpret_cast<BoxControls*>(param);
  if (!IsWindowVisible(control)) return TRUE;
  const std::wstring kind = ClassOf(control);
  if (CompareStringOrdinal(kind.c_str(), -1, L"Button", -1, TRUE) == CSTR_EQUAL) {
    controls->buttons.push_back(control);
  } else if (CompareStringOrdinal(kind.c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL) {
    const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    if ((style & SS_TYPEMASK) != SS_ICON) {
      controls->texts.push_back(control);
    } else if (SendMessageW(control, STM_GETICON, 0, 0) != 0) {
      controls->icons.push_back(control);
    }
  }
  return TRUE;
}

// Reads the box and says what is unlike the compiler's box, if anything.
std::string ReadBox(HWND box, std::string& faults) {
  const std::wstring caption = WindowText(box);
  if (caption != kCaption) faults += "message box: caption \"" + Utf8(caption) + "\"\n";
  if (GetWindow(box, GW_OWNER) != nullptr) faults += "message box: has an owner window\n";
  BoxControls controls;
  EnumChildWindows(box, ListControl, reinterpret_cast<LPARAM>(&controls));
  if (!controls.icons.empty()) faults += "message box: shows an icon\n";
  if (controls.buttons.size() != 1 || GetDlgCtrlID(controls.buttons.front()) != IDOK) {
    faults += "message box: buttons other than a single OK\n";
  }
  if (controls.texts.size() != 1) {
    faults += "message box: " + std::to_string(controls.texts.size()) + " text fields\n";
    return {};
  }
  return AsTerminalText(WindowText(controls.texts.front()));
}

std::wstring Environment(const wchar_t* name, bool& present) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  present = size != 0;
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

std::wstring ProgramCommandLine(const std::vector<std::wstring>& words) {
  std::wstring line = L"\"" + words[0] + L"\"";
  bool raw = false;
  const std::wstring raw_arguments = Environment(L"VARNEL_RAW_ARGUMENTS", raw);
  if (raw) return line + L" " + raw_arguments;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::wstring& word = words[i];
    const bool quote = word.empty() || word.find_first_of(L" \t") != std::wstring::npos;
    line += quote ? L" \"" + word + L"\"" : L" " + word;
  }
  return line;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr || count < 2) {
    PrintError("usage: varnel_box_runner.exe PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  std::wstring line = ProgramCommandLine(std::vector<std::wstring>(argv + 1, argv + count));
  LocalFree(argv);

  bool hold = false;
  const std::wstring held_path = Environment(L"VARNEL_HOLD_FILE", hold);
  const HANDLE held = hold ? CreateFileW(held_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr)
                           : nullptr;
  if (held == INVALID_HANDLE_VALUE) {
    PrintError("cannot hold " + Utf8(held_path) + "\n");
    return 2;
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Wine now and then fails a start while many of its processes start at
  // once; the program itself is not run then, so a second try is sound.
  bool started = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) Sleep(250);
    started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    if (!started) error = GetLastError();
  }
  if (!started) {
    PrintError("cannot start " + Utf8(line) + " (error " + std::to_string(error) + ")\n");
    return 2;
  }
  CloseHandle(process.hThread);

  std::string messages;
  std::string faults;
  HWND answered = nullptr;
  const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
  while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
    if (GetTickCount64() >= deadline) {
      TerminateProcess(process.hProcess, kTimedOut);
      PrintError(messages + faults + "<the program did not end>\n");
      return kTimedOut;
    }
    BoxSearch search{process.dwProcessId};
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    if (search.box == nullptr || search.box == answered) continue;
    messages += ReadBox(search.box, faults);
    PostMessageW(search.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(search.box, IDOK)));
    answered = search.box;
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  if (held != nullptr) CloseHandle(held);
  if (status != 0 && answered == nullptr) {
    messages += "<the program ended with status " + std::to_string(status) + " and showed no message box>\n";
  }
  PrintError(messages + faults);
  return faults.empty() ? static_cast<int>(status) : kUnlikeTheCompilers;
}
