#include "launcher/win32/form1.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <vector>

#include "launcher/compiler_arguments.h"
#include "launcher/compiler_location.h"
#include "launcher/layout.h"
#include "launcher/texts.h"
#include "launcher/win32/resource_ids.h"
#include "text/win32_wide.h"

namespace varnel::launcher {

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
// Without WS_THICKFRAME and WS_MAXIMIZEBOX the user cannot resize the window, so the controls keep
// the places CreateControls gives them and WM_SIZE needs no handling.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kGlyphMargin = 4;  // between the glyph and the caption

// The compiler beside this program, or its bare name for the shell to find.
std::wstring CompilerPath() {
  std::vector<wchar_t> own(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
    if (length == 0) return Widen(CompilerFileName(PathStyle::Windows), CP_UTF8);
    // A path that does not fit is cut and reported with the full buffer size, so a smaller length
    // alone proves it whole. Otherwise the buffer doubles, from 260 to 520 to 1040 characters, and
    // the call is repeated.
    if (length < own.size()) {
      own.resize(length);
      break;
    }
    own.resize(own.size() * 2);
  }
  const std::string found =
      LocateCompiler(Narrow({own.data(), own.size()}, CP_UTF8), PathStyle::Windows, [](const std::string& path) {
        const DWORD attributes = GetFileAttributesW(Widen(path, CP_UTF8).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
      });
  return Widen(found, CP_UTF8);
}

std::wstring WindowText(HWND window) {
  // One more than the reported length, for the terminating null; the resize below drops it again
  // by keeping the count actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

int TextWidth(HWND control, HFONT font, const std::wstring& text) {
  const HDC dc = GetDC(control);
  // A fresh DC holds the system font, not the control's, so the text would be measured wrongly
  // without this.
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

}  // namespace

TForm1::TForm1(HINSTANCE instance) : instance_(instance) {}

TForm1::~TForm1() {
  if (glyph_ != nullptr) ImageList_Destroy(glyph_);
  if (font_ != nullptr) DeleteObject(font_);
}

int TForm1::Scaled(int pixels) const { return MulDiv(pixels, dpi_, kDesignDpi); }

bool TForm1::Show(int show_command) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  const HDC screen = GetDC(nullptr);
  // Read before the first call of Scaled, which the frame size below and CreateControls both
  // depend on.
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &TForm1::WindowProc;
  window_class.hInstance = instance_;
  window_class.hIcon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(VARNEL_ICON), IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  window_class.hIconSm =
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(VARNEL_ICON), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                    GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = kClassName;
  if (RegisterClassExW(&window_class) == 0) return false;

  // The client area has the design size; the frame comes around it.
  RECT frame{0, 0, Scaled(kClientWidth), Scaled(kClientHeight)};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

  // The last argument reaches WindowProc through WM_NCCREATE. WM_CREATE is also handled inside
  // this call, so the controls exist when it returns.
  Form1 = CreateWindowExW(0, kClassName, WidenCp1251(kFormCaption).c_str(), kFormStyle, left, top, width, height,
                          nullptr, nullptr, instance_, this);
  if (Form1 == nullptr) return false;
  ShowWindow(Form1, show_command);
  UpdateWindow(Form1);
  return true;
}

void TForm1::CreateControls() {
  LOGFONTW face{};
  // A negative height asks for the character height without internal leading: at 96 dpi, 8 * 96 /
  // 72 rounds to 11, at 144 dpi it is 16.
  face.lfHeight = -MulDiv(8, dpi_, 72);  // 8 points
  face.lfWeight = FW_NORMAL;
  face.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(face.lfFaceName, Widen(kFontFace, CP_UTF8).c_str(), LF_FACESIZE);
  font_ = CreateFontIndirectW(&face);

  // Relies on Form1, which WindowProc has already set, and on font_, which the controls use but do
  // not own; the destructor deletes it.
  const auto make = [this](DWORD ex_style, const wchar_t* kind, const std::wstring& text, DWORD style, const Box& box,
                           int id) {
    const HWND control = CreateWindowExW(ex_style, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, Scaled(box.Left),
                                         Scaled(box.Top), Scaled(box.Width), Scaled(box.Height), Form1,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
  };
  // Created in tab order; the label takes no focus.
  Label1 = make(0, L"STATIC", WidenCp1251(kLabelText), SS_LEFT | SS_NOPREFIX, kLabel1, VARNEL_ID_LABEL1);
  Edit1 = make(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, kEdit1, VARNEL_ID_EDIT1);
  Button1 = make(0, L"BUTTON", WidenCp1251(kBrowseText), WS_TABSTOP | BS_PUSHBUTTON, kButton1, VARNEL_ID_BUTTON1);
  BitBtn1 = make(0, L"BUTTON", WidenCp1251(kCompileText), WS_TABSTOP | BS_DEFPUSHBUTTON, kBitBtn1, VARNEL_ID_BITBTN1);
  SendMessageW(Edit1, EM_SETLIMITTEXT, 0, 0);  // any length
  // The label sizes itself to its text, as it does with its design font.
  const int label_width = TextWidth(Label1, font_, WindowText(Label1));
  if (label_width > Scaled(kLabel1.Width)) {
    SetWindowPos(Label1, nullptr, 0, 0, label_width, Scaled(kLabel1.Height), SWP_NOMOVE | SWP_NOZORDER);
  }
  LoadCompileGlyph();
  // Only noted here; WM_ACTIVATE moves the real focus once the window becomes active.
  focus_ = Edit1;
}

// The glyph sheet holds the enabled and the disabled image side by side.
void TForm1::LoadCompileGlyph() {
  const auto sheet = static_cast<HBITMAP>(
      LoadImageW(instance_, MAKEINTRESOURCEW(VARNEL_COMPILE_GLYPH), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  // glyph_ then stays null, and DrawCompileLabel leaves the whole button to its default drawing.
  if (sheet == nullptr) return;
  // The bottom-left colour is the see-through one.
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, sheet);
  const COLORREF clear = GetPixel(dc, 0, kGlyphSize - 1);
  // The bitmap has to leave the DC before ImageList_AddMasked can use it.
  SelectObject(dc, old);
  DeleteDC(dc);
  glyph_ = ImageList_Create(kGlyphSize, kGlyphSize, ILC_COLOR24 | ILC_MASK, 2, 0);
  // Cuts the sheet into images kGlyphSize wide, index 0 enabled and index 1 disabled, and copies
  // them, so the sheet can be deleted.
  ImageList_AddMasked(glyph_, sheet, clear);
  DeleteObject(sheet);
}

// The button draws its frame; the glyph and the caption are drawn here, as
// one group in the middle, which the button's own image placement cannot do.
LRESULT TForm1::DrawCompileLabel(const NMCUSTOMDRAW& draw) {
  if (draw.dwDrawStage != CDDS_PREPAINT || glyph_ == nullptr) return CDRF_DODEFAULT;
  const std::wstring caption = WindowText(BitBtn1);
  const HGDIOBJ old_font = SelectObject(draw.hdc, font_);
  SIZE text{};
  GetTextExtentPoint32W(draw.hdc, caption.c_str(), static_cast<int>(caption.size()), &text);
  const RECT& box = draw.rc;
  const int shift = (draw.uItemState & CDIS_SELECTED) ? 1 : 0;  // pressed
  // Centres glyph, margin and text as one: in a box from 0 to 100, a 16 pixel glyph and a 40 pixel
  // caption make 60, so the group starts at 20, or at 21 while pressed.
  const int left = box.left + (box.right - box.left - (kGlyphSize + kGlyphMargin + text.cx)) / 2 + shift;
  const int middle = (box.top + box.bottom) / 2 + shift;
  const bool enabled = !(draw.uItemState & CDIS_DISABLED);
  ImageList_Draw(glyph_, enabled ? 0 : 1, draw.hdc, left, middle - kGlyphSize / 2, ILD_NORMAL);
  // The bottom is the top plus the text height, so halving an odd height loses no row: 13 gives
  // middle - 6 to middle + 7.
  RECT text_box{left + kGlyphSize + kGlyphMargin, middle - text.cy / 2, box.right, middle - text.cy / 2 + text.cy};
  SetBkMode(draw.hdc, TRANSPARENT);
  SetTextColor(draw.hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextW(draw.hdc, caption.c_str(), static_cast<int>(caption.size()), &text_box, DT_SINGLELINE | DT_LEFT);
  SelectObject(draw.hdc, old_font);
  const LRESULT cues = SendMessageW(BitBtn1, WM_QUERYUISTATE, 0, 0);
  if ((draw.uItemState & CDIS_FOCUS) && !(cues & UISF_HIDEFOCUS)) {
    RECT focus = box;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(draw.hdc, &focus);
  }
  // Keeps the button from drawing its own caption over this one.
  return CDRF_SKIPDEFAULT;
}

int TForm1::Run() {
  MSG message;
  // Zero means WM_QUIT and -1 an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, Enter for the default button and the arrow keys, as in a dialog.
    if (IsDialogMessageW(Form1, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    // Set here since CreateControls needs the handle before CreateWindowExW has returned it to
    // Show.
    form->Form1 = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE find no object yet and get the default handling.
  return form != nullptr ? form->Handle(message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT TForm1::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: CreateControls(); return 0;
    case WM_ACTIVATE:
      // Back to the control that had the focus; Edit1 the first time.
      if (LOWORD(wparam) == WA_INACTIVE) {
        if (const HWND focused = GetFocus(); focused != nullptr && IsChild(Form1, focused)) focus_ = focused;
      } else if (focus_ != nullptr) {
        SetFocus(focus_);
      }
      // DefWindowProcW would give the focus to the window itself on activation, undoing the
      // SetFocus above.
      return 0;
    case WM_NOTIFY:
      if (const auto* header = reinterpret_cast<const NMHDR*>(lparam);
          header->hwndFrom == BitBtn1 && header->code == NM_CUSTOMDRAW) {
        return DrawCompileLabel(*reinterpret_cast<const NMCUSTOMDRAW*>(lparam));
      }
      break;
    // IsDialogMessageW asks this to learn which button Enter presses; a plain window has to answer
    // it itself.
    case DM_GETDEFID: return MAKELRESULT(VARNEL_ID_BITBTN1, DC_HASDEFID);
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) {
        switch (LOWORD(wparam)) {
          case VARNEL_ID_BUTTON1: Button1Click(); return 0;
          case VARNEL_ID_BITBTN1: BitBtn1Click(); return 0;
          default: return 0;  // IDCANCEL from Esc: the window stays open
        }
      }
      break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(Form1, message, wparam, lparam);
}

void TForm1::Button1Click() {
  const std::wstring filter = WidenCp1251(kFilterName) + std::wstring(L"\0*.ERM;*.TXT\0", 13);
  const std::wstring title = WidenCp1251(kDialogTitle);
  std::vector<wchar_t> name(32768, L'\0');
  chosen_.copy(name.data(), std::min(chosen_.size(), name.size() - 1));

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = Form1;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!GetOpenFileNameW(&dialog)) return;
  chosen_ = name.data();
  // Quoted when it holds a blank, so Compile hands it on whole.
  SetWindowTextW(Edit1, Widen(EditTextForChosenPath(Narrow(chosen_, CP_UTF8)), CP_UTF8).c_str());
  // The caret to the end and the box scrolled to it: a long path shows its
  // end, the file's name, rather than its start.
  const auto end = static_cast<WPARAM>(GetWindowTextLengthW(Edit1));
  SendMessageW(Edit1, EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageW(Edit1, EM_SCROLLCARET, 0, 0);
  // The output lands one level above the chosen file, whatever folder the
  // dialog left current (it keeps the old one when a full path is typed).
  SetCurrentDirectoryW(chosen_.substr(0, dialog.nFileOffset).c_str());
}

void TForm1::BitBtn1Click() {
  // The edit text is the whole parameter string, as it stands; no working
  // folder, so the compiler works in ours. The shell reports any failure.
  const std::wstring parameters = WindowText(Edit1);
  ShellExecuteW(Form1, L"open", CompilerPath().c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

}  // namespace varnel::launcher
