#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Another program's window, as the desktop names it.
using TWindowHandle = std::uint64_t;

// A window's rectangle in screen pixels, right and bottom exclusive.
struct TWindowRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TWindowRect &) const = default;
};

// The messages the program posts to other programs' windows.
enum class TWindowMessage {
  Command,      // a menu or control command; wParam = the command identifier
  Click,        // a button's click
  SetSelection, // an edit box's selection; wParam = start, lParam = end (-1: to the end)
  Paste,        // an edit box takes the clipboard's text over its selection
  Close,        // the window is asked to close
};

// The windows of other programs on the desktop (the reading programs the
// user runs beside us): finding them by class and caption, walking their
// child windows, reading their rectangles and posting messages to them, and
// the clipboard text those programs paste from.
//
// Windows programs run natively on Windows and under Wine on Linux; a
// desktop without them answers "none" to every look-up, posts nothing and
// holds an empty clipboard. No call waits for the other program: posting
// returns at once, and every look-up is answered within a few seconds even
// when the service's own machinery fails. Main thread only.
class IWindows {
public:
  virtual ~IWindows() = default;

  // The first top-level window whose class and caption are exactly these.
  virtual std::optional<TWindowHandle> FindWindow(const std::u16string &className,
                                                  const std::u16string &caption) = 0;
  // The first child of parent of the class that comes after the child
  // after (none: from the first child), in the desktop's order.
  virtual std::optional<TWindowHandle> FindChild(TWindowHandle parent,
                                                 std::optional<TWindowHandle> after,
                                                 const std::u16string &className) = 0;
  // The window's first child, and the window that follows it under its
  // parent, in the desktop's order.
  virtual std::optional<TWindowHandle> FirstChild(TWindowHandle window) = 0;
  virtual std::optional<TWindowHandle> NextSibling(TWindowHandle window) = 0;
  virtual std::optional<TWindowRect> WindowRect(TWindowHandle window) = 0;

  // Queues the message for the window and returns; false when the window
  // is gone.
  virtual bool Post(TWindowHandle window, TWindowMessage message, std::int64_t wParam = 0,
                    std::int64_t lParam = 0) = 0;

  // The clipboard the found windows paste from (on Linux Wine's, which Wine
  // shares with the desktop). Empty when it holds no text.
  virtual std::u16string ClipboardText() = 0;
  virtual void SetClipboardText(const std::u16string &text) = 0;

  // A device that uses other programs' windows is about to be used: the
  // service may get ready in the background (Linux starts its Wine helper).
  // Returns at once.
  virtual void Prepare() {}
  // No device needs other programs' windows for now: the service may let go
  // of what it holds; the next call gets it again.
  virtual void Release() {}
};

} // namespace platform
