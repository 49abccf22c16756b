#include "platform/win/Win32Shell.h"

#include <cstdio>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <stdexcept>

#include "Lib/uStrUtils.h"
#include "platform/win/Win32.h"

namespace platform::win {

namespace {

const wchar_t *Wide(const std::u16string &text) {
  return reinterpret_cast<const wchar_t *>(text.c_str());
}

void Check(HRESULT result, const char *step, const std::u16string &path) {
  if (SUCCEEDED(result))
    return;
  char code[16];
  std::snprintf(code, sizeof(code), "%08lX", static_cast<unsigned long>(result));
  throw std::runtime_error(std::string("Cannot ") + step + " the launcher \"" + Utf16ToUtf8(path) +
                           "\" (0x" + code + ")");
}

// Releases a COM interface when it goes out of scope.
template <typename T> struct TComRef {
  T *Ptr = nullptr;
  ~TComRef() {
    if (Ptr != nullptr)
      Ptr->Release();
  }
};

} // namespace

void TWin32Shell::OpenURL(const std::u16string &address) {
  ShellExecuteW(nullptr, L"open", Wide(address), nullptr, nullptr, SW_SHOW);
}

void TWin32Shell::RunFile(const std::u16string &path) {
  ShellExecuteW(nullptr, nullptr, Wide(path), nullptr, nullptr, SW_SHOWNORMAL);
}

void TWin32Shell::RunShortcut(const std::u16string &path) {
  TComRef<IShellLinkW> link;
  Check(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                         reinterpret_cast<void **>(&link.Ptr)),
        "open", path);
  TComRef<IPersistFile> file;
  Check(link.Ptr->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file.Ptr)), "open",
        path);
  Check(file.Ptr->Load(Wide(path), 0), "load", path);
  wchar_t target[MAX_PATH] = {}, folder[MAX_PATH] = {}, arguments[MAX_PATH] = {};
  Check(link.Ptr->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH), "read", path);
  Check(link.Ptr->GetWorkingDirectory(folder, MAX_PATH), "read", path);
  Check(link.Ptr->GetArguments(arguments, MAX_PATH), "read", path);
  ShellExecuteW(nullptr, nullptr, target, arguments, folder, SW_SHOWNORMAL);
}

} // namespace platform::win
