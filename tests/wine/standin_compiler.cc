// A stand-in for Varnel_2B.exe in the launcher's Wine test: it writes down how
// it was started and what the launcher's window looks like from outside, to
// "runs.txt" beside itself, one block per start, in UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/wine/window_text.h"

namespace {

using varnel::wine::ClassOf;
using varnel::wine::Utf8;

// WM_GETTEXT, as GetWindowText does not read another process's controls.
std::wstring Text(HWND window) {
  // The buffer starts zeroed, so a send that fails or times out gives an empty string. Text past
  // 511 units is cut, since the 512 passed with the message counts the terminator.
  wchar_t text[512] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &length);
  return text;
}

// The program file's icon: its icon group's one image.
std::string FileIcon(const std::wstring& program) {
  // Mapped as data, the program's resources can be read without running any of its code.
  const HMODULE file = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (file == nullptr) return "no file";
  std::string out = "none";
  if (const HRSRC group = FindResourceW(file, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14))) {  // RT_GROUP_ICON
    // The bytes belong to the loaded module, so everything needed is copied into the string before
    // FreeLibrary.
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(file, group)));
    // Header: reserved, type, count; then 14-byte entries: width, height, colours, reserved, planes, bits.
    const int count = bytes[4] | bytes[5] << 8;
    out = std::to_string(count) + " image";
    for (int i = 0; i < count; ++i) {
      // Numbers of two bytes are stored low byte first: an entry with width 32, height 32 and
      // bit-count bytes 32, 0 is reported as "32x32x32".
      const unsigned char* entry = bytes + 6 + 14 * i;
      out += " " + std::to_string(entry[0]) + "x" + std::to_string(entry[1]) + "x" +
             std::to_string(entry[6] | entry[7] << 8);
    }
  }
  FreeLibrary(file);
  return out;
}

// Which part of an edit box's text is in view: the index of the first
// character shown, and whether the last one is shown too.
std::string EditView(HWND edit) {
  const auto length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  // For a single-line edit box this message gives a character index, not a line number.
  const auto first = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  if (length == 0) return "first " + std::to_string(first) + " empty";
  RECT box{};
  GetClientRect(edit, &box);
  // Empty text has returned already, so the index is never below zero. The answer packs x and y
  // into 16 bits each.
  const auto last = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(length - 1), 0);
  // The cast keeps the sign: text scrolled ten pixels out to the left comes back as 65526 and must
  // read as -10, or it would not count as left of the box.
  const int x = static_cast<short>(LOWORD(last));
  return "first " + std::to_string(first) + (last != -1 && x >= 0 && x < box.right ? " end in view" : " end hidden");
}

std::string Describe(HWND form) {
  std::string out;
  const auto line = [&out](const std::string& key, const std::string& value) { out += key + "=" + value + "\n"; };
  RECT client{};
  GetClientRect(form, &client);
  line("caption", Utf8(Text(form)));
  line("client", std::to_string(client.right) + "x" + std::to_string(client.bottom));
  const LONG_PTR style = GetWindowLongPtrW(form, GWL_STYLE);
  std::string frame;
  if (style & WS_THICKFRAME) frame += " sizable";
  if (style & WS_SYSMENU) frame += " sysmenu";
  if (style & WS_MINIMIZEBOX) frame += " minimize";
  if (style & WS_MAXIMIZEBOX) frame += " maximize";
  if (GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_CONTEXTHELP) frame += " help";
  line("frame", frame);
  RECT outer{};
  GetWindowRect(form, &outer);
  // Halving whole numbers can lose a pixel, so an offset of one either way still counts as
  // centred. A window from 361 to 662 on a screen 1024 wide gives 511 - 512 = -1, a "yes".
  const int dx = (outer.left + outer.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2;
  const int dy = (outer.top + outer.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2;
  line("centred", dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 ? "yes" : "no");
  line("default", std::to_string(LOWORD(SendMessageW(form, DM_GETDEFID, 0, 0))));
  // Walks the direct children in Z order, so the order of the "control" lines is itself part of
  // the report.
  for (HWND child = GetWindow(form, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT box{};
    GetWindowRect(child, &box);
    // Turns both corners from screen coordinates into the form's client coordinates, so the
    // reported place does not depend on where the window stands.
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&box), 2);
    const bool tab = (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) != 0;
    line("control", Utf8(ClassOf(child)) + " " + std::to_string(GetDlgCtrlID(child)) + " " + std::to_string(box.left) +
                        "," + std::to_string(box.top) + "," + std::to_string(box.right - box.left) + "," +
                        std::to_string(box.bottom - box.top) + (tab ? " tab " : " - ") + "[" + Utf8(Text(child)) + "]");
  }
  if (const HWND edit = FindWindowExW(form, nullptr, L"Edit", nullptr)) line("edit view", EditView(edit));
  GUITHREADINFO gui{};
  // GetGUIThreadInfo fails unless the size is set. On failure the focus stays null, which is
  // reported as 0 with an empty tab order.
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &gui);
  line("focus", std::to_string(gui.hwndFocus != nullptr ? GetDlgCtrlID(gui.hwndFocus) : 0));
  std::string order;
  HWND item = gui.hwndFocus;
  // Starts after the focused control and wraps round, so with fewer than four tab stops the ids
  // repeat.
  for (int i = 0; i < 4 && item != nullptr; ++i) {
    item = GetNextDlgTabItem(form, item, FALSE);
    order += " " + std::to_string(GetDlgCtrlID(item));
  }
  line("tab order", order);
  return out;
}

}  // namespace

int main() {
  wchar_t folder[MAX_PATH] = {};
  // The working directory shows where the launcher started this program; the output goes beside
  // the executable instead, whatever that directory is.
  GetCurrentDirectoryW(MAX_PATH, folder);
  std::string record = "command=" + Utf8(GetCommandLineW()) + "\n";
  record += "folder=" + Utf8(folder) + "\n";
  if (const HWND form = FindWindowW(L"TForm1", nullptr); form != nullptr) record += Describe(form);

  wchar_t own[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring folder_of_own = own;
  // Keeps the last backslash, so file names can be appended directly: "C:\a\b.exe" becomes
  // "C:\a\".
  folder_of_own.resize(folder_of_own.find_last_of(L'\\') + 1);
  record += "launcher icon=" + FileIcon(folder_of_own + L"Varnel_IDE.exe") + "\n";
  record += "end\n";
  const std::wstring path = folder_of_own + L"runs.txt";
  // Appending keeps the blocks of earlier starts, and binary mode keeps LF from becoming CR LF.
  if (FILE* file = _wfopen(path.c_str(), L"ab")) {
    std::fwrite(record.data(), 1, record.size(), file);
    std::fclose(file);
  }
  return 0;
}
