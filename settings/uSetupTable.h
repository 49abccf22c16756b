#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "settings/uSetup.h"

class TIniDocument;

// Every setting of TIdSetup declared once: where Setup.ini keeps it, its
// type, its default and how validation repairs it. InitSetup, LoadSetup,
// SaveSetup and ValidateSetup are driven by this table, and a settings view
// can walk it for the kinds and ranges of its controls.

enum class TSettingType { Integer, Boolean, Text, ProtectedText };

// Where Setup.ini keeps a setting.
enum class TSettingStore {
  MainKey,        // its section and key, read and written
  ReadOnlyKey,    // read, never written: a value the user put there stays
  VoiceSection,   // the chosen device's own section, for voices (stSpeechLib)
  ProgramSection, // the chosen device's own section, for every other kind
  None,           // not kept: rebuilt by every validation
};

// What validation does to a value.
enum class TSettingCheck {
  None,
  Range,        // clamped to Min..Max
  ChatEncoding, // 0 when the chat is a viewer's log (ChatType 1), else clamped to Min..Max
  ExistingFile, // emptied unless it names an existing file
  DeviceIndex,  // 0 unless it is an index into the speech device list
  PrivateHost,  // "localhost" unless it is a private address
};

struct TSettingRule {
  TSettingCheck Check = TSettingCheck::None;
  std::int32_t Min = 0, Max = 0;
  int Step = 0; // its place in ValidateSetup's order, from 1 (0: none)
};

using TSettingField =
    std::variant<std::int32_t TIdSetup::*, bool TIdSetup::*, std::u16string TIdSetup::*>;
using TSettingValue = std::variant<std::int32_t, bool, std::u16string_view>;

struct TSetting {
  std::u16string_view Section; // empty unless the store is a main or read-only key
  std::u16string_view Key;     // empty when not kept
  TSettingField Field;
  TSettingType Type = TSettingType::Integer;
  TSettingStore Store = TSettingStore::MainKey;
  TSettingValue Default;
  TSettingRule Rule;
};

// Every field of TIdSetup, once; the main keys in the order SaveSetup writes
// them.
std::span<const TSetting> SetupSettings();

// The entry of a field of TIdSetup (every field has one).
const TSetting &SettingOf(const TSettingField &field);

// A main key's value into record's field, read with the field's value as the
// default (a protected path's default is empty), and the field's value into
// the key. The protected path is kept as the hexadecimal text of its
// data-protection blob; a protection that fails writes an empty value.
void ReadSetting(const TIniDocument &ini, const TSetting &setting, TIdSetup &record);
void WriteSetting(TIniDocument &ini, const TSetting &setting, const TIdSetup &record);
