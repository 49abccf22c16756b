#include "speech/uVOICEROIDPlus.h"

#include <stdexcept>

#include "Lib/uFileUtils.h"
#include "Lib/uVTUtils.Win.h"
#include "platform/MainThread.h"
#include "platform/Platform.h"

std::u16string VoiceroidCaption(const std::u16string &name) { return u"VOICEROID＋ " + name; }

std::u16string VoiceroidShortcutOf(const std::u16string &name) {
  return GetCommonStartMenuFolder() + u"/Programs/AHS/VOICEROID＋/" + name + u"/" +
         VoiceroidCaption(name) + u".lnk";
}

void VoiceroidWait(std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  platform::MainThread()->WaitServing([until] { return std::chrono::steady_clock::now() >= until; });
}

TClipboardLoan::TClipboardLoan(const std::u16string &text) : FSaved(GetClipboardText()) {
  SetClipboardText(text);
}

TClipboardLoan::~TClipboardLoan() {
  try {
    SetClipboardText(FSaved);
  } catch (const std::exception &) {
    // Nothing more can be done for the clipboard; the caller's own outcome
    // stands.
  }
}

void VoiceroidStartProgram(std::optional<platform::TWindowHandle> window,
                           const std::u16string &shortcut) {
  if (window || !FileExists(shortcut))
    return;
  try {
    RunShortcut(shortcut);
  } catch (const std::runtime_error &) {
    // A broken launcher starts nothing, like a missing one; the device test
    // then asks the user to start the program.
  }
}

void VoiceroidCloseWindow(std::optional<platform::TWindowHandle> window) {
  if (window)
    platform::Windows().Post(*window, platform::TWindowMessage::Close);
}
