#pragma once

#include <cstdint>
#include <string>

class TIniDocument;

// Every setting of the program. One working instance, Setup, touched only on
// the main thread; worker threads get copies of what they need. A new record
// holds zeros: InitSetup gives it the defaults (settings/uSetupTable).
struct TIdSetup {
  std::int32_t ChatType{};
  std::u16string ChatFile;
  std::int32_t ChatEncIndex{};
  std::int32_t ChatInterval{};
  std::int32_t ChatFilter{};
  std::u16string ChatRegEx;
  bool ChatUse{};
  std::int32_t SLViewer{};
  std::u16string SLAvatar;
  std::int32_t SLTranslate{};
  std::int32_t SLReadName{};
  bool SLAllChats{};
  std::int32_t SpeechIndex{};
  std::int32_t SpeechVolume{};
  std::int32_t SpeechRate{};
  bool SpAutoStart{};
  bool SpAutoClose{};
  std::u16string BouyomiFile;
  std::int32_t TimeSignal{};
  std::int32_t AudioOut{};
  bool StayOnTop{};
  bool OllamaisUse{};
  std::u16string OllamaHost;
  std::u16string OllamaModel;
  std::int32_t OllamaLanguage{};
  std::u16string OllamaSystemPrompt;
  std::u16string OllamaPrompt;
  std::u16string OllamaPromptTest;
  std::int32_t OllamaNumCtx{};
};

extern TIdSetup Setup;

void InitSetup(TIdSetup &record);
std::u16string SetupFileName();
// Reads Setup.ini once and validates what it read.
void LoadSetup();
// Writes every main key into Setup.ini in one atomic replacement, keeping
// every other line. Throws std::runtime_error naming Setup.ini when it cannot
// be written (the file then stays as it was).
void SaveSetup();
void ValidateSetup();
void LoadDeviceVolumeRate(std::int32_t index, std::int32_t &volume, std::int32_t &rate);
void SaveDeviceVolumeRate(std::int32_t index, std::int32_t volume, std::int32_t rate);
void LoadDeviceAutoStartClose(std::int32_t index, bool &autoStart, bool &autoClose);
void SaveDeviceAutoStartClose(std::int32_t index, bool autoStart, bool autoClose);

// The same over a Setup.ini the caller holds (TIniDocument of
// SetupFileName()), so that a confirmed settings dialog writes the device's
// values and the main keys with one save:
//   TIniDocument ini(SetupFileName());
//   SaveDeviceVolumeRate(ini, ...); SaveDeviceAutoStartClose(ini, ...);
//   ValidateSetup(ini); SaveSetup(ini); ini.Save();
void SaveSetup(TIniDocument &ini);
void ValidateSetup(const TIniDocument &ini);
void LoadDeviceVolumeRate(const TIniDocument &ini, std::int32_t index, std::int32_t &volume,
                          std::int32_t &rate);
void SaveDeviceVolumeRate(TIniDocument &ini, std::int32_t index, std::int32_t volume,
                          std::int32_t rate);
void LoadDeviceAutoStartClose(const TIniDocument &ini, std::int32_t index, bool &autoStart,
                              bool &autoClose);
void SaveDeviceAutoStartClose(TIniDocument &ini, std::int32_t index, bool autoStart,
                              bool autoClose);
