#include "tests/fakes/FakeWindows.h"

using platform::TWindowHandle;

TWindowHandle FakeWindows::Add(TWindowHandle parent, const std::u16string &className,
                               const std::u16string &caption, const platform::TWindowRect &rect) {
  TWindowHandle handle = 100;
  for (const TWindow &window : Windows)
    handle = std::max(handle, window.Handle + 1);
  Windows.push_back({handle, className, caption, parent, rect});
  return handle;
}

const FakeWindows::TWindow *FakeWindows::Find(TWindowHandle handle) const {
  for (const TWindow &window : Windows)
    if (window.Handle == handle)
      return &window;
  return nullptr;
}

std::optional<TWindowHandle> FakeWindows::FindWindow(const std::u16string &className,
                                                     const std::u16string &caption) {
  for (const TWindow &window : Windows)
    if (window.Parent == 0 && window.ClassName == className && window.Caption == caption)
      return window.Handle;
  return std::nullopt;
}

std::optional<TWindowHandle> FakeWindows::FindChild(TWindowHandle parent,
                                                    std::optional<TWindowHandle> after,
                                                    const std::u16string &className) {
  bool passed = !after;
  for (const TWindow &window : Windows) {
    if (window.Parent != parent)
      continue;
    if (passed && window.ClassName == className)
      return window.Handle;
    passed = passed || window.Handle == *after;
  }
  return std::nullopt;
}

std::optional<TWindowHandle> FakeWindows::FirstChild(TWindowHandle window) {
  for (const TWindow &child : Windows)
    if (child.Parent == window)
      return child.Handle;
  return std::nullopt;
}

std::optional<TWindowHandle> FakeWindows::NextSibling(TWindowHandle window) {
  const TWindow *self = Find(window);
  bool passed = false;
  for (const TWindow &other : Windows) {
    if (self == nullptr || other.Parent != self->Parent)
      continue;
    if (passed)
      return other.Handle;
    passed = other.Handle == window;
  }
  return std::nullopt;
}

std::optional<platform::TWindowRect> FakeWindows::WindowRect(TWindowHandle window) {
  if (const TWindow *found = Find(window))
    return found->Rect;
  return std::nullopt;
}

bool FakeWindows::Post(TWindowHandle window, platform::TWindowMessage message, std::int64_t wParam,
                       std::int64_t lParam) {
  if (Find(window) == nullptr)
    return false;
  Posted.push_back({window, message, wParam, lParam, Clipboard});
  return true;
}

std::vector<TWindowHandle> FakeWindows::PostedTo(platform::TWindowMessage message) const {
  std::vector<TWindowHandle> windows;
  for (const TPosted &posted : Posted)
    if (posted.Message == message)
      windows.push_back(posted.Window);
  return windows;
}
