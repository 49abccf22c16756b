#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Windows.h"

// The first VOICEROID+ variant as speech devices: its main window is found
// by class and caption, recognised by the place of its two buttons, and
// made to read the clipboard's text by two posted commands.

extern const std::vector<std::u16string> VoiceroidPlusNames;

struct TVoiceroidPlusButtons {
  std::optional<platform::TWindowHandle> Window, A, B;
};

std::optional<platform::TWindowHandle> FindVoiceroidPlusWindow(std::int32_t i);
// Button A lies 16 pixels, button B 108 pixels right of the main window's
// left edge, both with their top 62 pixels above its bottom edge; of several
// buttons at one place the last one found counts.
TVoiceroidPlusButtons FindVoiceroidPlusButtons(std::int32_t i);
bool VoiceroidPlusSpeak(std::int32_t i, const std::u16string &text);
std::u16string VoiceroidPlusSpeakLine(std::int32_t i, const std::u16string &text);
std::u16string VoiceroidPlusTest(std::int32_t i);
void VoiceroidPlusSkip(std::int32_t i);
void VoiceroidPlusStart(std::int32_t i);
void VoiceroidPlusClose(std::int32_t i);
std::u16string VoiceroidPlusShortcut(std::int32_t i);
bool VoiceroidPlusInstalled(std::int32_t i);
