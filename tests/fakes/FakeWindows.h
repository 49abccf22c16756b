#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Windows.h"

// Other programs' windows as the test lays them out: a tree of windows with
// classes, captions and rectangles, children in the order they were added,
// a clipboard, and a log of the messages posted to them (each with the
// clipboard's text at that moment).
class FakeWindows final : public platform::IWindows {
public:
  struct TWindow {
    platform::TWindowHandle Handle = 0;
    std::u16string ClassName, Caption;
    platform::TWindowHandle Parent = 0; // 0: a top-level window
    platform::TWindowRect Rect;
  };
  struct TPosted {
    platform::TWindowHandle Window;
    platform::TWindowMessage Message;
    std::int64_t WParam, LParam;
    std::u16string Clipboard;
    bool operator==(const TPosted &) const = default;
  };

  // Adds a window after the ones already under parent; returns its handle.
  platform::TWindowHandle Add(platform::TWindowHandle parent, const std::u16string &className,
                              const std::u16string &caption = {},
                              const platform::TWindowRect &rect = {});

  std::optional<platform::TWindowHandle> FindWindow(const std::u16string &className,
                                                    const std::u16string &caption) override;
  std::optional<platform::TWindowHandle> FindChild(platform::TWindowHandle parent,
                                                   std::optional<platform::TWindowHandle> after,
                                                   const std::u16string &className) override;
  std::optional<platform::TWindowHandle> FirstChild(platform::TWindowHandle window) override;
  std::optional<platform::TWindowHandle> NextSibling(platform::TWindowHandle window) override;
  std::optional<platform::TWindowRect> WindowRect(platform::TWindowHandle window) override;
  bool Post(platform::TWindowHandle window, platform::TWindowMessage message, std::int64_t wParam,
            std::int64_t lParam) override;
  std::u16string ClipboardText() override { return Clipboard; }
  void SetClipboardText(const std::u16string &text) override {
    Clipboard = text;
    ++ClipboardWrites;
  }
  void Prepare() override { ++Prepared; }
  void Release() override { ++Released; }

  // The windows the message was posted to, in order.
  std::vector<platform::TWindowHandle> PostedTo(platform::TWindowMessage message) const;

  std::vector<TWindow> Windows;
  std::vector<TPosted> Posted;
  std::u16string Clipboard;
  int ClipboardWrites = 0, Prepared = 0, Released = 0;

private:
  const TWindow *Find(platform::TWindowHandle handle) const;
};
