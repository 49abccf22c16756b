#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Windows.h"

// The second VOICEROID+ variant as speech devices: its Windows Forms main
// window is found by class and caption, and its text box and buttons by
// fixed paths of child windows; the text is pasted from the clipboard and
// the play button clicked.

extern const std::vector<std::u16string> VoiceroidExNames;
extern const std::vector<std::u16string> VoiceroidExClassSuffixes;

std::optional<platform::TWindowHandle> FindVoiceroidExWindow(std::int32_t i);
bool VoiceroidExSpeak(platform::TWindowHandle window, const std::u16string &text);
std::u16string VoiceroidExSpeakLine(std::int32_t i, const std::u16string &text);
std::u16string VoiceroidExTest(std::int32_t i);
void VoiceroidExSkip(std::int32_t i);
void VoiceroidExStart(std::int32_t i);
void VoiceroidExClose(std::int32_t i);
std::u16string VoiceroidExShortcut(std::int32_t i);
bool VoiceroidExInstalled(std::int32_t i);
