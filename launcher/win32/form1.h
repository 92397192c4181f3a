// The launcher's window on Windows, with the plain Win32 API.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string>

namespace varnel::launcher {

class TForm1 {
 public:
  explicit TForm1(HINSTANCE instance);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Creates and shows the window; false when it could not be made.
  bool Show(int show_command);
  // Runs the event loop until the window is closed.
  int Run();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void CreateControls();
  void LoadCompileGlyph();
  LRESULT DrawCompileLabel(const NMCUSTOMDRAW& draw);
  int Scaled(int pixels) const;

  void Button1Click();
  void BitBtn1Click();

  HINSTANCE instance_;
  HWND Form1 = nullptr;
  HWND Label1 = nullptr;
  HWND Edit1 = nullptr;
  HWND Button1 = nullptr;
  HWND BitBtn1 = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window was left
  HFONT font_ = nullptr;
  HIMAGELIST glyph_ = nullptr;
  int dpi_ = 96;
  std::wstring chosen_;  // OpenDialog1's last file name, offered again
};

}  // namespace varnel::launcher
