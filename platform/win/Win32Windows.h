#pragma once

#include "platform/Windows.h"

namespace platform::win {

// The window service over the Win32 API: the Windows implementation, and
// the engine of the helper the Linux program runs under Wine. Create it on a
// thread that processes its window messages: it owns a message-only window
// that holds the clipboard once it has put text there, and the system asks
// that window (by sent messages) when someone else empties the clipboard.
class TWin32Windows final : public IWindows {
public:
  TWin32Windows();
  ~TWin32Windows() override;
  TWin32Windows(const TWin32Windows &) = delete;
  TWin32Windows &operator=(const TWin32Windows &) = delete;

  std::optional<TWindowHandle> FindWindow(const std::u16string &className,
                                          const std::u16string &caption) override;
  std::optional<TWindowHandle> FindChild(TWindowHandle parent, std::optional<TWindowHandle> after,
                                         const std::u16string &className) override;
  std::optional<TWindowHandle> FirstChild(TWindowHandle window) override;
  std::optional<TWindowHandle> NextSibling(TWindowHandle window) override;
  std::optional<TWindowRect> WindowRect(TWindowHandle window) override;
  bool Post(TWindowHandle window, TWindowMessage message, std::int64_t wParam,
            std::int64_t lParam) override;
  std::u16string ClipboardText() override;
  void SetClipboardText(const std::u16string &text) override;

private:
  bool OpenClipboardWaiting();
  void *FOwner = nullptr; // HWND of the message-only clipboard owner
};

} // namespace platform::win
