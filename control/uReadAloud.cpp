#include "control/uReadAloud.h"

#include <exception>
#include <filesystem>

#include "Lib/uStrUtils.h"
#include "chat/uChatReader.h"
#include "chat/uFolderWatchThread.h"
#include "chat/uSecondLife.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "settings/uSetup.h"
#include "speech/uSpeech.h"
#include "text/uMessages.h"
#include "text/uTimeSignal.h"
#include "text/uTransList.h"

TReadAloud::TReadAloud(IReadAloudView &view) : FView(view) {}

TReadAloud::~TReadAloud() { StopFolderWatch(FFolderWatch); }

void TReadAloud::Guarded(const std::function<void()> &step) {
  try {
    step();
  } catch (const std::exception &e) {
    FView.ShowText(Utf8ToUtf16(e.what()));
  }
}

void TReadAloud::Speak(const std::u16string &text) {
  SpeakText(Setup.SpeechIndex, Setup.SpeechVolume, Setup.SpeechRate, text);
}

void TReadAloud::sbStartClick() {
  FView.SetButtonEnabled(TToolButton::sbStart, false);
  FView.ProcessPendingPaints();
  Guarded([this] {
    try {
      if (FReading)
        StopReading();
      else
        StartReading();
    } catch (...) {
      // A list file that cannot be read, say: reading stays off, and the
      // user sees why.
      StopFolderWatch(FFolderWatch);
      throw;
    }
  });
  FView.SetButtonEnabled(TToolButton::sbTime, FReading);
  FView.SetButtonEnabled(TToolButton::sbStart, true);
}

void TReadAloud::StartReading() {
  FTranslation.Clear();
  const auto error = TestSpeechDevice(Setup.SpeechIndex, Setup.SpeechVolume, Setup.SpeechRate);
  if (!error.empty()) {
    FView.ShowText(error);
    return;
  }
  FShownErrors.clear();
  if (Setup.ChatUse) {
    FView.ShowText(PrepareChatReading(Setup.SpeechIndex, Setup.SpeechVolume, Setup.SpeechRate,
                                      Setup.SLViewer, Setup.SLAvatar));
    const auto log = ChatLogPath(Setup.ChatType, Setup.SLViewer, Setup.SLAllChats, Setup.ChatFile,
                                 Setup.SLAvatar);
    // The settings forget a chat file that does not exist; say so rather
    // than fail to watch a folder with no name. Reading still starts: the
    // time signal and the typed line work without a chat.
    if (log.empty())
      FView.ShowText(u"No chat file to read: the chat file is not set or does not exist.");
    else
      WatchChatLog(log);
  }
  FReading = true;
  FView.SetStartButton(true);
  FView.SetButtonEnabled(TToolButton::sbTool, false);
  FTranslation.StartChatQueue();
}

// The log is a file, or a folder and a pattern such as "*.txt".
void TReadAloud::WatchChatLog(const std::u16string &path) {
  const std::filesystem::path log = ToPath(path);
  StartFolderWatch(
      FFolderWatch, FromPath(log.parent_path()), FromPath(log.filename()),
      [this](TFolderWatch &sender, const std::u16string &fileName, std::int64_t old) {
        FolderWatchChange(sender, fileName, old);
      },
      [](TFolderWatch &) {},
      [this](TFolderWatch &, const std::u16string &message) { ShowErrorOnce(message); });
}

void TReadAloud::StopReading() {
  StopFolderWatch(FFolderWatch);
  FReading = false;
  FView.SetStartButton(false);
  FView.SetButtonEnabled(TToolButton::sbTool, true);
  FTranslation.StopChatQueue();
}

void TReadAloud::FolderWatchChange(TFolderWatch &sender, const std::u16string &fileName,
                                   std::int64_t old) {
  // Read up to the size measured for this change: bytes written since then
  // bring a change of their own, and are read there, once. An error goes
  // back to the watch, which reports it (ShowErrorOnce) and goes on.
  const auto text = ReadAppendedText(fileName, old, Setup.ChatEncIndex, Setup.ChatFilter,
                                     Setup.ChatRegEx, sender.RecordedSize(fileName));
  ReportSkippedRules();
  if (text.empty())
    return;
  FView.ShowText(text);
  if (Setup.OllamaisUse)
    FTranslation.Queue(text);
  else
    Speak(text);
}

void TReadAloud::ShowErrorOnce(const std::u16string &message) {
  if (FShownErrors.insert(message).second)
    FView.ShowText(message);
}

void TReadAloud::ReportSkippedRules() {
  for (const auto &rule : TakeSkippedDictionaryRules())
    ShowErrorOnce(u"Dictionary rule skipped: " + rule.src + u" = " + rule.dst + u" (" +
                  rule.Message + u")");
}

void TReadAloud::sbSkipClick() {
  // The skip confirmation is not shown; Memo1 keeps the text being read.
  Guarded([] { SkipSpeech(Setup.SpeechIndex); });
}

void TReadAloud::sbTimeClick() {
  Guarded([this] {
    const auto text = CurrentTimeText();
    FView.ShowText(text);
    Speak(text);
  });
}

void TReadAloud::ScheduleTimeSignal() {
  const auto delay = TimeSignalDelay(Setup.TimeSignal, platform::Clock().Now());
  if (delay >= 0)
    FView.ArmTimeSignal(delay);
}

void TReadAloud::TimerTimeSignalTimer() {
  FView.DisarmTimeSignal();
  // The timer runs while reading is stopped too, but says nothing then.
  if (FReading)
    Guarded([this] {
      const auto text = TimeSignalText();
      FView.ShowText(text);
      Speak(text);
    });
  ScheduleTimeSignal();
}

void TReadAloud::sbToolClick() {
  FView.SetButtonEnabled(TToolButton::sbTool, false);
  FView.ProcessPendingPaints();
  // The device is closed and opened again around the dialog, so a changed
  // device, output or program takes effect (also after Cancel).
  Guarded([] { StopSpeechDevice(Setup.SpeechIndex, Setup.SpAutoClose); });
  Guarded([this] {
    if (!FView.ExecuteSettingsDialog())
      return;
    FView.ClearText();
    // A new time signal interval takes effect at once; one switched off is
    // heard no more.
    FView.DisarmTimeSignal();
    ScheduleTimeSignal();
  });
  FView.SetStayOnTop(Setup.StayOnTop);
  OpenSpeechDevice();
  FView.SetButtonEnabled(TToolButton::sbTool, true);
  FView.ShowTranslationPane(Setup.OllamaisUse);
}

void TReadAloud::OpenSpeechDevice() {
  Guarded([] { SetSpeechAudioOut(Setup.SpeechIndex, Setup.AudioOut); });
  Guarded([] { StartSpeechDevice(Setup.SpeechIndex, Setup.SpAutoStart, Setup.BouyomiFile); });
  UpdateSkipButton();
}

void TReadAloud::UpdateSkipButton() {
  const std::int32_t index = Setup.SpeechIndex;
  const bool known = index >= 0 && static_cast<std::size_t>(index) < SpeechItems.size();
  FView.SetButtonEnabled(TToolButton::sbSkip,
                         known && SpeechItems[static_cast<std::size_t>(index)].SPType !=
                                      TSpeechType::stBouyomi);
}

void TReadAloud::Memo1KeyUp(const std::u16string &line) {
  if (line.empty())
    return;
  // A typed study or forget command is carried out here; its confirmation
  // is spoken in its place.
  Guarded([this, &line] {
    const auto text = ApplyDictionary(HandleDictionaryCommand(line));
    ReportSkippedRules();
    if (Setup.OllamaisUse)
      FTranslation.Generate(text);
    else
      Speak(text);
  });
}

void TReadAloud::FormDestroy() {
  FTranslation.Close();
  StopFolderWatch(FFolderWatch);
  if (FReading)
    Guarded([] { StopSpeechDevice(Setup.SpeechIndex, Setup.SpAutoClose); });
}
