#pragma once

#include <vector>

#include "platform/Windows.h"

namespace platform::linux_impl {

class TWineHelper;

// The windows of the Windows programs the user runs under Wine, reached
// through our helper there (TWineHelper), which runs the Win32 service. No
// Wine (a null helper, or one that cannot start or answer) means no such
// windows: nothing is found, nothing posted, the clipboard reads empty.
class TLinuxWindows final : public IWindows {
public:
  explicit TLinuxWindows(TWineHelper *wine = nullptr) : FWine(wine) {}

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
  void Prepare() override;
  void Release() override;

private:
  // The answer's fields after "ok", or nothing for any other answer.
  std::optional<std::vector<std::u16string>> AskOk(const std::vector<std::u16string> &request);
  std::optional<TWindowHandle> AskWindow(const std::vector<std::u16string> &request);

  TWineHelper *FWine;
};

} // namespace platform::linux_impl
