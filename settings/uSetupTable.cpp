#include "settings/uSetupTable.h"

#include <array>
#include <exception>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "Lib/uIniFile.h"
#include "Lib/uVTUtils.Win.h"

namespace {

using enum TSettingStore;

// Protects the stored path of the Bouyomi-chan program; changing it makes
// every stored path unreadable.
const std::u16string kBouyomiKey =
    u"Qr7tLm2vXc9pZs4nHb8wKd3fJg6yTa1eUo5iRx0qNl7cVm2sPz9kBh4dWf8gYj3t";

std::u16string ProtectedText(const std::u16string &plain) {
  if (plain.empty())
    return {};
  try {
    return EncryptString(plain, kBouyomiKey);
  } catch (const std::exception &) {
    return {};
  }
}

constexpr TSettingRule Clamped(std::int32_t min, std::int32_t max, int step) {
  return {TSettingCheck::Range, min, max, step};
}
constexpr TSettingRule AtLeast(std::int32_t min, int step) {
  return Clamped(min, std::numeric_limits<std::int32_t>::max(), step);
}
constexpr TSettingRule Checked(TSettingCheck check, int step) { return {check, 0, 0, step}; }

constexpr TSetting Integer(std::u16string_view section, std::u16string_view key,
                           std::int32_t TIdSetup::*field, std::int32_t value,
                           TSettingRule rule = {}, TSettingStore store = MainKey) {
  return {section, key, field, TSettingType::Integer, store, value, rule};
}
constexpr TSetting Boolean(std::u16string_view section, std::u16string_view key,
                           bool TIdSetup::*field, bool value, TSettingStore store = MainKey) {
  return {section, key, field, TSettingType::Boolean, store, value, {}};
}
constexpr TSetting Text(std::u16string_view section, std::u16string_view key,
                        std::u16string TIdSetup::*field, std::u16string_view value,
                        TSettingRule rule = {}, TSettingStore store = MainKey) {
  return {section, key, field, TSettingType::Text, store, value, rule};
}

// Validation runs the steps in their numbers' order; the steps missing here
// (6, 9, 10, 13) act on several fields at once and are ValidateSetup's own.
constexpr std::array kSettings{
    Integer(u"TextChat", u"FileType", &TIdSetup::ChatType, 0, Clamped(0, 1, 1)),
    Text(u"TextChat", u"TargetFile", &TIdSetup::ChatFile, u"",
         Checked(TSettingCheck::ExistingFile, 2)),
    Integer(u"TextChat", u"Encoding", &TIdSetup::ChatEncIndex, 0,
            {TSettingCheck::ChatEncoding, 0, 1, 3}),
    Integer(u"TextChat", u"Interval", &TIdSetup::ChatInterval, 1, Clamped(1, 10, 4)),
    Integer(u"TextChat", u"TexType", &TIdSetup::ChatFilter, 0, Clamped(0, 2, 5)),
    Text(u"TextChat", u"RegEx", &TIdSetup::ChatRegEx,
         u"^\\[\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}\\] "),
    Boolean(u"TextChat", u"Use", &TIdSetup::ChatUse, false),
    Integer(u"SecondLife", u"Viewer", &TIdSetup::SLViewer, 0, Clamped(0, 2, 5)),
    Text(u"SecondLife", u"Avatar", &TIdSetup::SLAvatar, u""),
    Integer(u"SecondLife", u"Translate", &TIdSetup::SLTranslate, 0, Clamped(0, 2, 5)),
    Integer(u"SecondLife", u"ReadName", &TIdSetup::SLReadName, 0, Clamped(0, 1, 5)),
    // The one key of that section spelt this way; sections match without
    // regard to case, so it is the same section.
    Boolean(u"Secondlife", u"AllChats", &TIdSetup::SLAllChats, false),
    Integer(u"Device", u"Index", &TIdSetup::SpeechIndex, 0, Checked(TSettingCheck::DeviceIndex, 8)),
    Integer(u"Device", u"AudioOut", &TIdSetup::AudioOut, -1),
    Integer(u"TimeSignal", u"Interval", &TIdSetup::TimeSignal, 0, AtLeast(0, 7)),
    Boolean(u"System", u"StayOnTop", &TIdSetup::StayOnTop, false),
    TSetting{u"Bouyomi", u"Path", &TIdSetup::BouyomiFile, TSettingType::ProtectedText, MainKey, u"",
             Checked(TSettingCheck::ExistingFile, 11)},
    Boolean(u"Ollama", u"isUse", &TIdSetup::OllamaisUse, false),
    Text(u"Ollama", u"Host", &TIdSetup::OllamaHost, u"localhost",
         Checked(TSettingCheck::PrivateHost, 12)),
    Text(u"Ollama", u"Model", &TIdSetup::OllamaModel, u"gemma2:2b"),
    Integer(u"Ollama", u"TargetLanguage", &TIdSetup::OllamaLanguage, 0),
    Integer(u"Ollama", u"NumCtx", &TIdSetup::OllamaNumCtx, 2048, {}, ReadOnlyKey),
    // The chosen device's own values (LoadDeviceVolumeRate and the others).
    // Their ranges are the voice's own: the settings dialog offers them,
    // validation does not enforce them (step 0).
    Integer(u"", u"DeviceVolume", &TIdSetup::SpeechVolume, 100, Clamped(0, 100, 0), VoiceSection),
    Integer(u"", u"DeviceRate", &TIdSetup::SpeechRate, 0, Clamped(-10, 10, 0), VoiceSection),
    Boolean(u"", u"AutoStart", &TIdSetup::SpAutoStart, false, ProgramSection),
    Boolean(u"", u"AutoClose", &TIdSetup::SpAutoClose, false, ProgramSection),
    // Built from the target language by every validation.
    Text(u"", u"", &TIdSetup::OllamaSystemPrompt, u"", {}, None),
    Text(u"", u"", &TIdSetup::OllamaPrompt, u"", {}, None),
    Text(u"", u"", &TIdSetup::OllamaPromptTest, u"", {}, None),
};

} // namespace

std::span<const TSetting> SetupSettings() { return kSettings; }

const TSetting &SettingOf(const TSettingField &field) {
  for (const TSetting &setting : kSettings)
    if (setting.Field == field)
      return setting;
  throw std::logic_error("a field of TIdSetup without its setting");
}

void ReadSetting(const TIniDocument &ini, const TSetting &setting, TIdSetup &record) {
  std::visit(
      [&](auto member) {
        auto &value = record.*member;
        using TValue = std::remove_reference_t<decltype(value)>;
        if constexpr (std::is_same_v<TValue, std::int32_t>)
          value = ini.ReadInteger(setting.Section, setting.Key, value);
        else if constexpr (std::is_same_v<TValue, bool>)
          value = ini.ReadBool(setting.Section, setting.Key, value);
        else if (setting.Type == TSettingType::ProtectedText)
          value =
              DecryptString(ini.ReadString(setting.Section, setting.Key, u""), kBouyomiKey, u"");
        else
          value = ini.ReadString(setting.Section, setting.Key, value);
      },
      setting.Field);
}

void WriteSetting(TIniDocument &ini, const TSetting &setting, const TIdSetup &record) {
  std::visit(
      [&](auto member) {
        const auto &value = record.*member;
        using TValue = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<TValue, std::int32_t>)
          ini.WriteInteger(setting.Section, setting.Key, value);
        else if constexpr (std::is_same_v<TValue, bool>)
          ini.WriteBool(setting.Section, setting.Key, value);
        else if (setting.Type == TSettingType::ProtectedText)
          ini.WriteString(setting.Section, setting.Key, ProtectedText(value));
        else
          ini.WriteString(setting.Section, setting.Key, value);
      },
      setting.Field);
}
