// Stands in for a second-variant VOICEROID+ program: a Windows Forms-like
// main window M whose text box and buttons sit at the child paths the
// program walks. From M: R = next(first(first(M))), Q = first child five
// times from R, the text box = first(Q), the play button = first(next(Q)),
// the stop button after it. Records each click, with the text box's text and
// selection for play.
#include <string>

#include "platform/win/Win32.h"
#include "tests/wine/standins/StandIn.h"

namespace {

constexpr int kPlay = 1, kStop = 2;
HWND TextBox = nullptr;

// The buttons' parent hears their clicks.
LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == kStop)
      Record(L"stop");
    if (LOWORD(wParam) == kPlay) {
      DWORD start = 0, end = 0;
      SendMessageW(TextBox, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
      Record(L"play\t" + WindowText(TextBox) + L"\t" + std::to_wstring(start) + L"\t" +
             std::to_wstring(end));
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND Child(const wchar_t *className, HWND parent, int id = 0, DWORD style = 0,
           const wchar_t *text = L"") {
  return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 360, 200, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::wstring mainClass =
      L"WindowsForms10.Window.8.app." + Option(L"--suffix", L"0.378734a");
  if (!RegisterClassNamed(mainClass, MainWindowProc) ||
      !RegisterClassNamed(L"StandInPanel", PanelProc))
    return 1;
  HWND main =
      CreateWindowExW(0, mainClass.c_str(), Option(L"--caption", L"VOICEROID＋ 琴葉茜").c_str(),
                      WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 400, 300, nullptr, nullptr,
                      GetModuleHandleW(nullptr), nullptr);
  // Children are listed in the order they were created.
  HWND first = Child(L"StandInPanel", main);
  Child(L"StandInPanel", first);
  HWND step = Child(L"StandInPanel", first); // R
  for (int k = 0; k < 5; ++k)
    step = Child(L"StandInPanel", step); // Q after five steps
  TextBox = Child(L"EDIT", step, 0, WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, L"earlier text");
  HWND buttons = Child(L"StandInPanel", GetParent(step));
  Child(L"BUTTON", buttons, kPlay, BS_PUSHBUTTON, L"再生");
  Child(L"BUTTON", buttons, kStop, BS_PUSHBUTTON, L"停止");
  return RunStandIn();
}
