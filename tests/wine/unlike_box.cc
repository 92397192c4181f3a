// A message box unlike the compiler's, for the test that the box runner
// notices every difference.
#include <windows.h>

int main() {
  MessageBoxW(nullptr, L"Текст", L"Varnel 2B version 1.0", MB_OKCANCEL | MB_ICONERROR);
  return 0;
}
