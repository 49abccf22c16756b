#pragma once

// The Win32 API for our own sources. windows.h defines FindWindow as a macro
// for its wide or narrow function, which would rename IWindows::FindWindow
// wherever both are seen; we call FindWindowW by name instead.
#include <windows.h>

#undef FindWindow
