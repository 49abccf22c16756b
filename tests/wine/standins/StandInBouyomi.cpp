// Stands in for Bouyomi-chan's window: its class and a caption ending in
// Beta16 (--caption chooses another).
#include "platform/win/Win32.h"
#include "tests/wine/standins/StandIn.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const wchar_t *windowClass = L"WindowsForms10.Window.8.app.0.33c0d9d";
  if (!RegisterClassNamed(windowClass, MainWindowProc))
    return 1;
  CreateWindowExW(0, windowClass, Option(L"--caption", L"棒読みちゃん Ver0.1.11.0 Beta16").c_str(),
                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 80, 300, 200, nullptr, nullptr,
                  GetModuleHandleW(nullptr), nullptr);
  return RunStandIn();
}
