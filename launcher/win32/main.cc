// Entry of Varnel_IDE.exe.
#include <objbase.h>
#include <windows.h>

#include "launcher/win32/form1.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
  // The shell may hand the start over to COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  varnel::launcher::TForm1 form(instance);
  if (!form.Show(show_command)) return 0;
  return form.Run();
}
