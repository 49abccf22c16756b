#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/Windows.h"

// What the two VOICEROID+ variants share: their captions and launchers, the
// waits that give the program time to react, the user's clipboard lent for
// one text, and starting and closing the program.

// "VOICEROID＋ " (a full-width plus) followed by the voice name.
std::u16string VoiceroidCaption(const std::u16string &name);

// The voice's launcher in the all-users Start menu.
std::u16string VoiceroidShortcutOf(const std::u16string &name);

// Waits for the program to react; the main thread's hand-overs from the
// workers keep being served meanwhile.
void VoiceroidWait(std::chrono::milliseconds time);

// Puts a text on the clipboard the programs paste from and puts the user's
// text back when it ends, on every path out.
class TClipboardLoan {
public:
  explicit TClipboardLoan(const std::u16string &text);
  ~TClipboardLoan();
  TClipboardLoan(const TClipboardLoan &) = delete;
  TClipboardLoan &operator=(const TClipboardLoan &) = delete;

private:
  std::u16string FSaved;
};

// Starts the program from its launcher when its window is not there and
// the launcher exists; a launcher that cannot be read starts nothing.
void VoiceroidStartProgram(std::optional<platform::TWindowHandle> window,
                           const std::u16string &shortcut);

// Asks the window to close, when there is one.
void VoiceroidCloseWindow(std::optional<platform::TWindowHandle> window);
