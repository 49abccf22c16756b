// Writes a shell link: MakeShortcut LINK TARGET ARGUMENTS WORKING-FOLDER
// (Windows paths). Exits with 0 when the link was saved.
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/win/Win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count != 5 || FAILED(CoInitialize(nullptr)))
    return 2;
  IShellLinkW *link = nullptr;
  IPersistFile *file = nullptr;
  bool saved = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void **>(&link)))) {
    link->SetPath(arguments[2]);
    link->SetArguments(arguments[3]);
    link->SetWorkingDirectory(arguments[4]);
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
      saved = SUCCEEDED(file->Save(arguments[1], TRUE));
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  LocalFree(arguments);
  return saved ? 0 : 1;
}
