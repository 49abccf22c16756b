// Stands in for a first-variant VOICEROID+ program: a "TkTopLevel" window
// with two levels of "TkChild" windows and two buttons 16 and 108 pixels
// right of its left edge and 62 pixels above its bottom edge. Records the
// commands it receives; with command 56 the text it would read, taken from
// the clipboard.
#include <string>

#include "platform/win/Win32.h"
#include "platform/win/Win32Windows.h"
#include "tests/wine/standins/StandIn.h"

namespace {

platform::win::TWin32Windows *Clipboard = nullptr;

LRESULT CALLBACK TopLevelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && (LOWORD(wParam) == 46 || LOWORD(wParam) == 56)) {
    std::wstring line = L"command\t" + std::to_wstring(LOWORD(wParam));
    if (LOWORD(wParam) == 56) {
      const std::u16string text = Clipboard->ClipboardText();
      line += L"\t" + std::wstring(text.begin(), text.end());
    }
    Record(line);
    return 0;
  }
  return MainWindowProc(window, message, wParam, lParam);
}

HWND Child(const wchar_t *className, HWND parent, const wchar_t *text = L"") {
  return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE, 0, 0, 380, 260, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Places the button so that its window rectangle's left edge is left pixels
// right of the main window's and its top edge 62 pixels above the main
// window's bottom edge, whatever frame the window manager gives.
void Place(HWND button, HWND main, int left) {
  RECT outer{};
  GetWindowRect(main, &outer);
  POINT corner{outer.left + left, outer.bottom - 62};
  ScreenToClient(GetParent(button), &corner);
  MoveWindow(button, corner.x, corner.y, 80, 24, TRUE);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  platform::win::TWin32Windows clipboard;
  Clipboard = &clipboard;
  if (!RegisterClassNamed(L"TkTopLevel", TopLevelProc) ||
      !RegisterClassNamed(L"TkChild", DefWindowProcW))
    return 1;
  HWND main =
      CreateWindowExW(0, L"TkTopLevel", Option(L"--caption", L"VOICEROID＋ 結月ゆかり").c_str(),
                      WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr,
                      GetModuleHandleW(nullptr), nullptr);
  HWND inner = Child(L"TkChild", Child(L"TkChild", main));
  Place(Child(L"Button", inner, L"再生"), main, 16);
  Place(Child(L"Button", inner, L"保存"), main, 108);
  return RunStandIn();
}
