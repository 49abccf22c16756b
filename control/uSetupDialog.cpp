#include "control/uSetupDialog.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <system_error>

#include "Lib/uFileUtils.h"
#include "Lib/uIniFile.h"
#include "Lib/uStrUtils.h"
#include "Lib/uVTUtils.Win.h"
#include "chat/uSecondLife.h"
#include "llm/uOllama.h"
#include "settings/uSetupTable.h"
#include "speech/uSpeech.h"

namespace {

using enum TSetupControl;
using TTexts = std::vector<std::u16string>;

constexpr std::array<std::int32_t, 6> TimeSignalMinutes{0, 60, 30, 10, 5, 1};

const TSpeechItem *DeviceAt(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= SpeechItems.size())
    return nullptr;
  return &SpeechItems[static_cast<std::size_t>(index)];
}

bool IsFolder(const std::u16string &path) {
  std::error_code ec;
  return std::filesystem::is_directory(ToPath(path), ec);
}

} // namespace

std::int32_t TimeSignalIndexFromMinutes(std::int32_t minutes) {
  const auto found = std::find(TimeSignalMinutes.begin(), TimeSignalMinutes.end(), minutes);
  return found == TimeSignalMinutes.end()
             ? 0
             : static_cast<std::int32_t>(found - TimeSignalMinutes.begin());
}

std::int32_t TimeSignalMinutesFromIndex(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= TimeSignalMinutes.size())
    return 0;
  return TimeSignalMinutes[static_cast<std::size_t>(index)];
}

TModelListFetch OllamaModelListFetch() {
  return [](const std::u16string &host, TModelListEnd onEnd, TModelListError onError) {
    TOllamaThreadModelList::Create(host, std::move(onEnd), std::move(onError));
  };
}

TSetupDialog::TSetupDialog(ISetupDialogView &view, TModelListFetch fetch)
    : FView(view), FFetch(std::move(fetch)) {
  InitSetup(FDSetup);
}

void TSetupDialog::FormCreate() {
  FView.SetItems(CbChatEncoding, {u"UTF8", u"ASCII(SJIS)"});
  FView.SetItems(CbSLViewer, TTexts(ViewerCaptions.begin(), ViewerCaptions.end()));
  FView.SetItems(CbSecondlifelog0, {u"None", u"Translated Text", u"Original Text"});
  FView.SetItems(CbSecondlifelog1, {u"Display Name", u"Avatar Name"});
  TTexts devices;
  for (const TSpeechItem &device : SpeechItems)
    devices.push_back(device.Name);
  FView.SetItems(CbSpDevice, devices);
  FView.SetItems(CBTimeSignal, {u"None", u"every 1 hour", u"every 30 mins", u"every 10 mins",
                                u"every 5 mins", u"every 1 mins"});
  FView.SetItems(cbOllamaTargetLanguage, {u"English", u"Japanese", u"French", u"German"});
  for (const auto &[control, field] :
       {std::pair{CbSpVolume, &TIdSetup::SpeechVolume}, {CbSpRate, &TIdSetup::SpeechRate}}) {
    const TSettingRule &rule = SettingOf(field).Rule;
    FView.SetRange(control, rule.Min, rule.Max);
  }
}

bool TSetupDialog::Execute() {
  FDSetup = Setup;
  ShowSettings();
  const bool confirmed = FView.ShowModal();
  // A fetch of the closed dialog neither fills its list nor shows its error,
  // and the indicator stops; the next opening fetches anew.
  ++FNewestFetch;
  EndFetch();
  if (confirmed)
    WriteSettings();
  return confirmed;
}

void TSetupDialog::ShowSettings() {
  const TIdSetup &d = FDSetup;
  FView.SetChecked(SwText, d.ChatUse);
  FView.SetChecked(RB00, d.ChatType == 0);
  FView.SetChecked(RB01, d.ChatType == 1);
  FView.SetText(EdChatFile, d.ChatFile);
  FView.SetItemIndex(CbChatEncoding, d.ChatEncIndex);
  FView.SetItemIndex(CbSLViewer, d.SLViewer);

  FSelectedAvatar = AvatarDisplayName(d.SLAvatar);
  FView.SetChecked(CbSLAllChats, d.SLAllChats);

  FView.SetChecked(RB10, d.ChatFilter == 0);
  FView.SetChecked(RB11, d.ChatFilter == 1);
  FView.SetChecked(RB12, d.ChatFilter == 2);
  FView.SetItemIndex(CbSecondlifelog0, d.SLTranslate);
  FView.SetItemIndex(CbSecondlifelog1, d.SLReadName);
  FView.SetText(EdRegEx, d.ChatRegEx);

  FView.SetItemIndex(CbSpDevice, d.SpeechIndex);
  FView.SetText(EdBouyomiFile, d.BouyomiFile);
  FView.SetItemIndex(CBTimeSignal, TimeSignalIndexFromMinutes(d.TimeSignal));
  FView.SetChecked(CbStayOnTop, d.StayOnTop);
  // The device's own flags are read over these (CbSpDeviceChange); a device
  // without its own section shows the copy's.
  FView.SetChecked(CbAutoStart, d.SpAutoStart);
  FView.SetChecked(CbAutoClose, d.SpAutoClose);

  FView.SetChecked(tsOllamaTranslate, d.OllamaisUse);
  FView.SetText(edOllamaHost, d.OllamaHost);
  FLastModel = d.OllamaModel;
  StartModelListFetch();
  FView.SetItemIndex(cbOllamaTargetLanguage, d.OllamaLanguage);

  RB0XClick();
  RB1XClick();
  RefreshAvatarList();
  CbSpDeviceChange();

  const auto outputs = static_cast<std::int64_t>(FView.Items(CBAudioOut).size());
  const std::int64_t output = std::int64_t{d.AudioOut} + 1;
  FView.SetItemIndex(CBAudioOut, output >= 0 && output < outputs ? static_cast<int>(output) : 0);
}

void TSetupDialog::WriteSettings() {
  TIdSetup &s = Setup;
  s.ChatUse = Checked(SwText);
  if (Checked(RB00))
    s.ChatType = 0;
  else if (Checked(RB01))
    s.ChatType = 1;
  s.ChatFile = FView.Text(EdChatFile);
  s.ChatEncIndex = FView.ItemIndex(CbChatEncoding);
  s.SLViewer = FView.ItemIndex(CbSLViewer);

  const int avatar = FView.ItemIndex(CbSLAvatar);
  s.SLAvatar = avatar >= 0 && static_cast<std::size_t>(avatar) < FSLUsers.size()
                   ? FSLUsers[static_cast<std::size_t>(avatar)]
                   : std::u16string();

  if (Checked(RB10))
    s.ChatFilter = 0;
  else if (Checked(RB11))
    s.ChatFilter = 1;
  else if (Checked(RB12))
    s.ChatFilter = 2;

  s.SLTranslate = FView.ItemIndex(CbSecondlifelog0);
  s.SLReadName = FView.ItemIndex(CbSecondlifelog1);
  s.SLAllChats = Checked(CbSLAllChats);
  s.ChatRegEx = FView.Text(EdRegEx);

  s.SpeechIndex = FView.ItemIndex(CbSpDevice);
  s.SpeechVolume = FView.Value(CbSpVolume);
  s.SpeechRate = FView.Value(CbSpRate);
  s.SpAutoStart = Checked(CbAutoStart);
  s.SpAutoClose = Checked(CbAutoClose);
  s.StayOnTop = Checked(CbStayOnTop);
  s.BouyomiFile = FView.Text(EdBouyomiFile);

  s.TimeSignal = TimeSignalMinutesFromIndex(FView.ItemIndex(CBTimeSignal));
  // An emptied list (a device without outputs of its own) is the default.
  s.AudioOut = std::max(FView.ItemIndex(CBAudioOut) - 1, -1);

  // The device's own values and the main keys go into Setup.ini with one
  // save.
  TIniDocument ini(SetupFileName());
  SaveDeviceVolumeRate(ini, s.SpeechIndex, s.SpeechVolume, s.SpeechRate);
  SaveDeviceAutoStartClose(ini, s.SpeechIndex, s.SpAutoStart, s.SpAutoClose);

  s.OllamaisUse = Checked(tsOllamaTranslate);
  s.OllamaHost = FView.Text(edOllamaHost);
  const int model = FView.ItemIndex(cbOllamaModel);
  const TTexts models = FView.Items(cbOllamaModel);
  // No model chosen (no server answered, or not yet): the one the dialog
  // opened with stays, so a server that is down costs no setting.
  s.OllamaModel = model >= 0 && static_cast<std::size_t>(model) < models.size()
                      ? models[static_cast<std::size_t>(model)]
                      : FDSetup.OllamaModel;
  s.OllamaLanguage = FView.ItemIndex(cbOllamaTargetLanguage);

  ValidateSetup(ini);
  SaveSetup(ini);
  ini.Save();
}

void TSetupDialog::RB0XClick() {
  const bool file = Checked(RB00), viewer = Checked(RB01);
  for (TSetupControl control : {EdChatFile, BtChatFile, CbChatEncoding})
    FView.SetEnabled(control, file);
  for (TSetupControl control : {CbSLViewer, CbSLAvatar, CbSLAllChats})
    FView.SetEnabled(control, viewer);
  EdChatFileChange();
}

void TSetupDialog::RB1XClick() {
  FView.SetEnabled(CbSecondlifelog0, Checked(RB11));
  FView.SetEnabled(CbSecondlifelog1, Checked(RB11));
  FView.SetEnabled(EdRegEx, Checked(RB12));
}

// A chat file that does not exist is kept: the viewer or chat program may
// create it later, and reading starts once it appears. The user is told so.
void TSetupDialog::EdChatFileChange() {
  const std::u16string file = FView.Text(EdChatFile);
  const bool missing = Checked(RB00) && !Trim(file).empty() && !FileExists(file);
  FView.SetText(LbChatFileNote,
                missing ? u"This file does not exist yet: it is read once it is created." : u"");
}

void TSetupDialog::BtChatFileClick() {
  const std::u16string file = FView.Text(EdChatFile);
  const std::filesystem::path path = ToPath(file);
  std::u16string folder = AppDataFolder();
  if (FileExists(file))
    folder = FromPath(path.parent_path());
  else if (const auto viewer = ViewerDataFolder(ViewerFolders[0]); IsFolder(viewer))
    folder = viewer;
  const auto chosen = FView.ChooseFile(
      {u"Target Chat File", u"text File", u"*.txt", u"txt", folder, FromPath(path.filename())});
  if (!chosen)
    return;
  FView.SetText(EdChatFile, *chosen);
  EdChatFileChange();
}

void TSetupDialog::BtBrowseClick() {
  const std::u16string file = FView.Text(EdBouyomiFile);
  const std::filesystem::path path = ToPath(file);
  const auto chosen =
      FView.ChooseFile({u"Bouyomicyan App File", u"App File", u"*.exe", u"exe",
                        FileExists(file) ? FromPath(path.parent_path()) : std::u16string(),
                        FromPath(path.filename())});
  if (chosen)
    FView.SetText(EdBouyomiFile, *chosen);
}

void TSetupDialog::CbSLViewerChange() { RefreshAvatarList(); }

void TSetupDialog::RefreshAvatarList() {
  const int viewer = FView.ItemIndex(CbSLViewer);
  FSLUsers.clear();
  if (viewer >= 0 && static_cast<std::size_t>(viewer) < ViewerFolders.size())
    ListAvatars(ViewerFolders[static_cast<std::size_t>(viewer)], FSLUsers);
  TTexts shown;
  for (const auto &name : FSLUsers)
    shown.push_back(AvatarDisplayName(name));
  FView.SetItems(CbSLAvatar, shown);
  const auto found = std::find(shown.begin(), shown.end(), FSelectedAvatar);
  FView.SetItemIndex(CbSLAvatar,
                     found == shown.end() ? -1 : static_cast<int>(found - shown.begin()));
}

void TSetupDialog::CbSLAvatarChange() {
  const int chosen = FView.ItemIndex(CbSLAvatar);
  const TTexts shown = FView.Items(CbSLAvatar);
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < shown.size())
    FSelectedAvatar = shown[static_cast<std::size_t>(chosen)];
}

void TSetupDialog::CbSpDeviceChange() {
  const std::int32_t index = FView.ItemIndex(CbSpDevice);
  const TSpeechItem *device = DeviceAt(index);
  const bool voice = device != nullptr && device->SPType == TSpeechType::stSpeechLib;
  for (TSetupControl control : {CbSpVolume, CbSpRate, CBAudioOut})
    FView.SetEnabled(control, voice);
  FView.SetVisible(CbAutoStart, device != nullptr && !voice);
  FView.SetVisible(CbAutoClose, device != nullptr && !voice);

  if (voice) {
    std::int32_t volume = 100, rate = 0;
    LoadDeviceVolumeRate(index, volume, rate);
    FView.SetValue(CbSpVolume, volume);
    FView.SetValue(CbSpRate, rate);
    FView.SetChecked(CbAutoStart, false);
    FView.SetChecked(CbAutoClose, false);
    TStringList outputs;
    try {
      GetSpeechAudioOuts(index, outputs);
    } catch (const std::exception &) {
      outputs.assign(1, u"Default"); // a voice that cannot be chosen has only that
    }
    FView.SetItems(CBAudioOut, outputs);
    FView.SetItemIndex(CBAudioOut, 0);
  } else {
    FView.SetValue(CbSpVolume, 100);
    FView.SetValue(CbSpRate, 0);
    bool autoStart = Checked(CbAutoStart), autoClose = Checked(CbAutoClose);
    LoadDeviceAutoStartClose(index, autoStart, autoClose);
    FView.SetChecked(CbAutoStart, autoStart);
    FView.SetChecked(CbAutoClose, autoClose);
    FView.SetItems(CBAudioOut, {});
  }

  const bool bouyomi = device != nullptr && device->SPType == TSpeechType::stBouyomi;
  for (TSetupControl control : {LbBouyomi, EdBouyomiFile, BtBrowse})
    FView.SetVisible(control, bouyomi);
}

void TSetupDialog::BtDefaultClick() {
  const TIdSetup opened = FDSetup;
  InitSetup(FDSetup);
  ShowSettings();
  FDSetup = opened;
}

void TSetupDialog::BtRestoreClick() { ShowSettings(); }

void TSetupDialog::btOllamaHostConnectClick() {
  if (!IsPrivateAddress(FView.Text(edOllamaHost))) {
    FView.ShowErrorBox(u"You can only set private address.");
    return;
  }
  FLastModel.clear();
  StartModelListFetch(true);
}

void TSetupDialog::StartModelListFetch(bool asked) {
  FView.SetEnabled(btOllamaHostConnect, false);
  FView.SetItems(cbOllamaModel, {});
  FView.SetBusy(true);
  const std::uint64_t fetch = ++FNewestFetch;
  FFetch(FView.Text(edOllamaHost), FGuard([this, fetch](const std::vector<std::u16string> &names) {
           if (fetch == FNewestFetch)
             OnOllamaModelListEnd(names);
         }),
         FGuard([this, fetch, asked](const std::u16string &text) {
           if (fetch == FNewestFetch)
             OnOllamaModelListError(text, asked);
         }));
}

void TSetupDialog::OnOllamaModelListEnd(const std::vector<std::u16string> &names) {
  EndFetch();
  FView.SetItems(cbOllamaModel, names);
  if (!names.empty()) {
    const auto found = std::find(names.begin(), names.end(), FLastModel);
    FView.SetItemIndex(cbOllamaModel,
                       found == names.end() ? 0 : static_cast<int>(found - names.begin()));
  }
}

// Every opening asks the server for its models; one that cannot be reached
// is reported there only while translation is switched on, so that a
// program without a language-model server opens its settings quietly.
void TSetupDialog::OnOllamaModelListError(const std::u16string &text, bool asked) {
  EndFetch();
  if (!text.empty() && (asked || Checked(tsOllamaTranslate)))
    FView.ShowErrorBox(text);
}

void TSetupDialog::EndFetch() {
  FView.SetBusy(false);
  FView.SetEnabled(btOllamaHostConnect, true);
}
