#include "settings/uSetup.h"

#include <algorithm>

#include "Lib/uFileUtils.h"
#include "Lib/uIniFile.h"
#include "chat/uChatFilter.h"
#include "llm/uOllama.h"
#include "llm/uOllamaPrompts.h"
#include "platform/AppInfo.h"
#include "platform/Platform.h"
#include "settings/uSetupTable.h"
#include "speech/uSpSpeechLib.h"
#include "speech/uSpeech.h"

namespace {

// The device entry of index, or nullptr when the list has no such entry (it
// may be empty).
const TSpeechItem *DeviceAt(std::int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= SpeechItems.size())
    return nullptr;
  return &SpeechItems[static_cast<size_t>(index)];
}

bool IsVoice(const TSpeechItem *device) {
  return device != nullptr && device->SPType == TSpeechType::stSpeechLib;
}

bool HasMainKey(const TSetting &setting) {
  return setting.Store == TSettingStore::MainKey || setting.Store == TSettingStore::ReadOnlyKey;
}

std::u16string_view KeyOf(const TSettingField &field) { return SettingOf(field).Key; }

void ApplyRule(const TSetting &setting, TIdSetup &record) {
  const TSettingRule &rule = setting.Rule;
  switch (rule.Check) {
  case TSettingCheck::None:
    break;
  case TSettingCheck::Range: {
    auto &value = record.*std::get<std::int32_t TIdSetup::*>(setting.Field);
    value = std::clamp(value, rule.Min, rule.Max);
    break;
  }
  case TSettingCheck::ChatEncoding: {
    auto &value = record.*std::get<std::int32_t TIdSetup::*>(setting.Field);
    value = record.ChatType == 1 ? 0 : std::clamp(value, rule.Min, rule.Max);
    break;
  }
  case TSettingCheck::ExistingFile: {
    auto &value = record.*std::get<std::u16string TIdSetup::*>(setting.Field);
    if (!FileExists(value))
      value.clear();
    break;
  }
  case TSettingCheck::DeviceIndex: {
    auto &value = record.*std::get<std::int32_t TIdSetup::*>(setting.Field);
    if (DeviceAt(value) == nullptr)
      value = 0;
    break;
  }
  case TSettingCheck::PrivateHost: {
    auto &value = record.*std::get<std::u16string TIdSetup::*>(setting.Field);
    if (!IsPrivateAddress(value))
      value = u"localhost";
    break;
  }
  }
}

void AssignDefault(std::int32_t &field, const TSettingValue &value) {
  field = std::get<std::int32_t>(value);
}
void AssignDefault(bool &field, const TSettingValue &value) { field = std::get<bool>(value); }
void AssignDefault(std::u16string &field, const TSettingValue &value) {
  field = std::get<std::u16string_view>(value);
}

// The table's rules of the steps first..last, step by step.
void ApplyRules(TIdSetup &record, int first, int last) {
  for (int step = first; step <= last; ++step)
    for (const TSetting &setting : SetupSettings())
      if (setting.Rule.Step == step)
        ApplyRule(setting, record);
}

} // namespace

TIdSetup Setup = [] {
  TIdSetup record;
  InitSetup(record);
  return record;
}();

void InitSetup(TIdSetup &record) {
  record = TIdSetup{};
  for (const TSetting &setting : SetupSettings())
    std::visit([&](auto member) { AssignDefault(record.*member, setting.Default); }, setting.Field);
}

std::u16string SetupFileName() { return platform::AppInfo().ProgramFolder() + u"/Setup.ini"; }

void LoadSetup() {
  const TIniDocument ini(SetupFileName());
  const TSetting &timeSignal = SettingOf(&TIdSetup::TimeSignal);
  for (const TSetting &setting : SetupSettings()) {
    if (!HasMainKey(setting) || &setting == &timeSignal)
      continue;
    ReadSetting(ini, setting, Setup);
    // TimeSignal/Interval is read right after Secondlife/AllChats, ahead of
    // the Device keys that it follows in the file.
    if (setting.Field == TSettingField(&TIdSetup::SLAllChats))
      ReadSetting(ini, timeSignal, Setup);
  }
  ValidateSetup(ini);
}

void SaveSetup(TIniDocument &ini) {
  for (const TSetting &setting : SetupSettings())
    if (setting.Store == TSettingStore::MainKey)
      WriteSetting(ini, setting, Setup);
}

void SaveSetup() {
  TIniDocument ini(SetupFileName());
  SaveSetup(ini);
  ini.Save();
}

void ValidateSetup(const TIniDocument &ini) {
  auto &s = Setup;
  ApplyRules(s, 1, 5); // file type and file, encoding, interval, filter, viewer's options
  SecondLifeLogOptions.Translate = s.SLTranslate;
  SecondLifeLogOptions.ReadName = s.SLReadName;
  ApplyRules(s, 7, 8); // time signal, device index
  LoadDeviceVolumeRate(ini, s.SpeechIndex, s.SpeechVolume, s.SpeechRate);
  LoadDeviceAutoStartClose(ini, s.SpeechIndex, s.SpAutoStart, s.SpAutoClose);
  ApplyRules(s, 11, 12); // Bouyomi-chan's path, the translation server's host
  BuildOllamaPrompts(s);
}

void ValidateSetup() { ValidateSetup(TIniDocument(SetupFileName())); }

void LoadDeviceVolumeRate(const TIniDocument &ini, std::int32_t index, std::int32_t &volume,
                          std::int32_t &rate) {
  const TSpeechItem *device = DeviceAt(index);
  if (!IsVoice(device))
    return;
  volume = SapiGetVolume(device->Index);
  rate = SapiGetRate(device->Index);
  volume = ini.ReadInteger(device->Name, KeyOf(&TIdSetup::SpeechVolume), volume);
  rate = ini.ReadInteger(device->Name, KeyOf(&TIdSetup::SpeechRate), rate);
}

void SaveDeviceVolumeRate(TIniDocument &ini, std::int32_t index, std::int32_t volume,
                          std::int32_t rate) {
  const TSpeechItem *device = DeviceAt(index);
  if (!IsVoice(device))
    return;
  ini.WriteInteger(device->Name, KeyOf(&TIdSetup::SpeechVolume), volume);
  ini.WriteInteger(device->Name, KeyOf(&TIdSetup::SpeechRate), rate);
}

void LoadDeviceAutoStartClose(const TIniDocument &ini, std::int32_t index, bool &autoStart,
                              bool &autoClose) {
  const TSpeechItem *device = DeviceAt(index);
  if (device == nullptr)
    return;
  if (IsVoice(device)) {
    autoStart = false;
    autoClose = false;
    return;
  }
  autoStart = ini.ReadBool(device->Name, KeyOf(&TIdSetup::SpAutoStart), autoStart);
  autoClose = ini.ReadBool(device->Name, KeyOf(&TIdSetup::SpAutoClose), autoClose);
}

void SaveDeviceAutoStartClose(TIniDocument &ini, std::int32_t index, bool autoStart,
                              bool autoClose) {
  const TSpeechItem *device = DeviceAt(index);
  if (device == nullptr || IsVoice(device))
    return;
  ini.WriteBool(device->Name, KeyOf(&TIdSetup::SpAutoStart), autoStart);
  ini.WriteBool(device->Name, KeyOf(&TIdSetup::SpAutoClose), autoClose);
}

void LoadDeviceVolumeRate(std::int32_t index, std::int32_t &volume, std::int32_t &rate) {
  LoadDeviceVolumeRate(TIniDocument(SetupFileName()), index, volume, rate);
}

void LoadDeviceAutoStartClose(std::int32_t index, bool &autoStart, bool &autoClose) {
  LoadDeviceAutoStartClose(TIniDocument(SetupFileName()), index, autoStart, autoClose);
}

void SaveDeviceVolumeRate(std::int32_t index, std::int32_t volume, std::int32_t rate) {
  TIniDocument ini(SetupFileName());
  SaveDeviceVolumeRate(ini, index, volume, rate);
  if (ini.Modified())
    ini.Save();
}

void SaveDeviceAutoStartClose(std::int32_t index, bool autoStart, bool autoClose) {
  TIniDocument ini(SetupFileName());
  SaveDeviceAutoStartClose(ini, index, autoStart, autoClose);
  if (ini.Modified())
    ini.Save();
}
