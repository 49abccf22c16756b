#include "speech/uSpVOICEROIDPlus.h"

#include <functional>

#include "Lib/uFileUtils.h"
#include "platform/Platform.h"
#include "speech/uVOICEROIDPlus.h"
#include "text/uMessages.h"

using platform::TWindowHandle;

const std::vector<std::u16string> VoiceroidPlusNames = {u"結月ゆかり"};

namespace {

using namespace std::chrono_literals;

constexpr int kLeftA = 16, kLeftB = 108, kAboveBottom = 62;
constexpr int kFirstCommand = 46, kSecondCommand = 56;
// A window with more children than this at one level is not the program's.
constexpr int kMaxChildren = 1000;

void ForEachChild(TWindowHandle parent, const std::u16string &className,
                  const std::function<void(TWindowHandle)> &visit) {
  std::optional<TWindowHandle> child;
  for (int k = 0; k < kMaxChildren; ++k) {
    child = platform::Windows().FindChild(parent, child, className);
    if (!child)
      return;
    visit(*child);
  }
}

} // namespace

std::optional<TWindowHandle> FindVoiceroidPlusWindow(std::int32_t i) {
  return platform::Windows().FindWindow(u"TkTopLevel", VoiceroidCaption(VoiceroidPlusNames.at(i)));
}

TVoiceroidPlusButtons FindVoiceroidPlusButtons(std::int32_t i) {
  TVoiceroidPlusButtons found;
  found.Window = FindVoiceroidPlusWindow(i);
  if (!found.Window)
    return found;
  auto &windows = platform::Windows();
  const auto outer = windows.WindowRect(*found.Window);
  if (!outer)
    return found;
  ForEachChild(*found.Window, u"TkChild", [&](TWindowHandle child) {
    ForEachChild(child, u"TkChild", [&](TWindowHandle inner) {
      ForEachChild(inner, u"Button", [&](TWindowHandle button) {
        const auto rect = windows.WindowRect(button);
        if (!rect || outer->Bottom - rect->Top != kAboveBottom)
          return;
        if (rect->Left - outer->Left == kLeftA)
          found.A = button;
        if (rect->Left - outer->Left == kLeftB)
          found.B = button;
      });
    });
  });
  return found;
}

// The buttons are never pressed: finding them only shows that the window
// has its usual layout.
bool VoiceroidPlusSpeak(std::int32_t i, const std::u16string &text) {
  if (!FindVoiceroidPlusButtons(i).B)
    return false;
  VoiceroidWait(100ms);
  const TVoiceroidPlusButtons found = FindVoiceroidPlusButtons(i);
  if (!found.Window || !found.A)
    return false;
  TClipboardLoan loan(text);
  auto &windows = platform::Windows();
  windows.Post(*found.Window, platform::TWindowMessage::Command, kFirstCommand);
  windows.Post(*found.Window, platform::TWindowMessage::Command, kSecondCommand);
  VoiceroidWait(500ms);
  return true;
}

std::u16string VoiceroidPlusSpeakLine(std::int32_t i, const std::u16string &text) {
  if (VoiceroidPlusSpeak(i, StripTags(text)))
    return text;
  return CantSpeakMessage() + text;
}

std::u16string VoiceroidPlusTest(std::int32_t i) {
  if (VoiceroidPlusSpeak(i, ConnectedMessage()))
    return {};
  return PleaseBootMessage(VoiceroidCaption(VoiceroidPlusNames.at(i)));
}

// This variant has no known way to stop its reading.
void VoiceroidPlusSkip(std::int32_t) {}

void VoiceroidPlusStart(std::int32_t i) {
  VoiceroidStartProgram(FindVoiceroidPlusWindow(i), VoiceroidPlusShortcut(i));
}

void VoiceroidPlusClose(std::int32_t i) { VoiceroidCloseWindow(FindVoiceroidPlusWindow(i)); }

std::u16string VoiceroidPlusShortcut(std::int32_t i) {
  return VoiceroidShortcutOf(VoiceroidPlusNames.at(i));
}

bool VoiceroidPlusInstalled(std::int32_t i) { return FileExists(VoiceroidPlusShortcut(i)); }
