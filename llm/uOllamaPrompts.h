#pragma once

#include <cstdint>
#include <string>

#include "settings/uSetup.h"

// The prompt texts of translation and the clean-up of a model's answer.
// "$$$$" in a prompt stands for the target language's name and is filled
// when the settings are validated; "###" stands for the text to translate
// and is filled for every request.

// template with its first "###" replaced by text, or, without "###",
// template followed directly by text.
std::u16string ApplyPromptTemplate(const std::u16string &templ, const std::u16string &text);

// What is shown and spoken of an answer: its first line, without "**",
// without one pair of 「」 that encloses the whole line, trimmed.
std::u16string CleanResponseText(const std::u16string &reply);

// "English", "Japanese", "French" or "German"; English for any other index.
std::u16string OllamaLanguageName(std::int32_t index);

// Rebuilds the three prompt settings from record.OllamaLanguage; the last
// step of the settings validation.
void BuildOllamaPrompts(TIdSetup &record = Setup);
