#include "platform/win/Win32Windows.h"

#include <cstring>
#include <cwchar>

#include "platform/win/Win32.h"

namespace platform::win {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 texts are UTF-16");

const wchar_t *Wide(const std::u16string &text) {
  return reinterpret_cast<const wchar_t *>(text.c_str());
}

HWND ToHwnd(TWindowHandle handle) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(handle)); }

std::optional<TWindowHandle> FromHwnd(HWND window) {
  if (window == nullptr)
    return std::nullopt;
  return static_cast<TWindowHandle>(reinterpret_cast<UINT_PTR>(window));
}

UINT MessageId(TWindowMessage message) {
  switch (message) {
  case TWindowMessage::Command:
    return WM_COMMAND;
  case TWindowMessage::Click:
    return BM_CLICK;
  case TWindowMessage::SetSelection:
    return EM_SETSEL;
  case TWindowMessage::Paste:
    return WM_PASTE;
  case TWindowMessage::Close:
    return WM_CLOSE;
  }
  return WM_NULL;
}

} // namespace

TWin32Windows::TWin32Windows() {
  FOwner = CreateWindowExW(0, L"STATIC", L"murmelo clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

TWin32Windows::~TWin32Windows() {
  if (FOwner != nullptr)
    DestroyWindow(static_cast<HWND>(FOwner));
}

std::optional<TWindowHandle> TWin32Windows::FindWindow(const std::u16string &className,
                                                       const std::u16string &caption) {
  return FromHwnd(FindWindowW(Wide(className), Wide(caption)));
}

std::optional<TWindowHandle> TWin32Windows::FindChild(TWindowHandle parent,
                                                      std::optional<TWindowHandle> after,
                                                      const std::u16string &className) {
  return FromHwnd(
      FindWindowExW(ToHwnd(parent), after ? ToHwnd(*after) : nullptr, Wide(className), nullptr));
}

std::optional<TWindowHandle> TWin32Windows::FirstChild(TWindowHandle window) {
  return FromHwnd(GetWindow(ToHwnd(window), GW_CHILD));
}

std::optional<TWindowHandle> TWin32Windows::NextSibling(TWindowHandle window) {
  return FromHwnd(GetWindow(ToHwnd(window), GW_HWNDNEXT));
}

std::optional<TWindowRect> TWin32Windows::WindowRect(TWindowHandle window) {
  RECT rect{};
  if (!GetWindowRect(ToHwnd(window), &rect))
    return std::nullopt;
  return TWindowRect{rect.left, rect.top, rect.right, rect.bottom};
}

bool TWin32Windows::Post(TWindowHandle window, TWindowMessage message, std::int64_t wParam,
                         std::int64_t lParam) {
  return PostMessageW(ToHwnd(window), MessageId(message), static_cast<WPARAM>(wParam),
                      static_cast<LPARAM>(lParam)) != 0;
}

// Another program may hold the clipboard for a moment.
bool TWin32Windows::OpenClipboardWaiting() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(static_cast<HWND>(FOwner)))
      return true;
    Sleep(10);
  }
  return false;
}

std::u16string TWin32Windows::ClipboardText() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboardWaiting())
    return {};
  std::u16string text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto *chars = static_cast<const char16_t *>(GlobalLock(data))) {
      const size_t limit = GlobalSize(data) / sizeof(char16_t);
      size_t length = 0;
      while (length < limit && chars[length] != 0)
        ++length;
      text.assign(chars, length);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void TWin32Windows::SetClipboardText(const std::u16string &text) {
  if (!OpenClipboardWaiting())
    return;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  if (HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void *target = GlobalLock(data)) {
      std::memcpy(target, text.c_str(), bytes);
      GlobalUnlock(data);
      // The clipboard owns the memory once SetClipboardData took it.
      if (SetClipboardData(CF_UNICODETEXT, data) == nullptr)
        GlobalFree(data);
    } else {
      GlobalFree(data);
    }
  }
  CloseClipboard();
}

} // namespace platform::win
