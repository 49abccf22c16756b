#pragma once

#include <string>

#include "platform/win/Win32.h"

// What every stand-in program shares: its command line, the record file
// beside its executable (name.log for name.exe) that the Linux test reads,
// and a top-level window that records being closed.

// The value after the option on the command line, or fallback.
std::wstring Option(const wchar_t *name, const std::wstring &fallback);

// Appends one line (fields joined by TAB) to the record file, at once.
void Record(const std::wstring &line);

// Registers a window class with this procedure (and the program's icon and
// cursor); false when registration failed.
bool RegisterClassNamed(const std::wstring &name, WNDPROC procedure);

// The window procedure of the stand-ins' main windows: records "close" and
// ends the program when asked to close.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Records "started", the command line's arguments and the working folder,
// then serves the window messages until the main window is gone.
int RunStandIn();

std::wstring WindowText(HWND window);
