#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "control/uChatTranslation.h"
#include "control/uReadAloudView.h"

class TFolderWatch;

// The behaviour behind the main window's toolbar: reading aloud on and off,
// the chat log's changes, Skip, Time, the time signal, the Setup button and
// the line typed into Memo1. It decides where each text goes (Memo1, the
// speech device) and tells the window what to show through IReadAloudView.
// Lives on the main thread, as long as the window.
class TReadAloud {
public:
  explicit TReadAloud(IReadAloudView &view);
  // Stops the folder watch (FormDestroy is the window's orderly close).
  ~TReadAloud();
  TReadAloud(const TReadAloud &) = delete;
  TReadAloud &operator=(const TReadAloud &) = delete;

  bool Reading() const { return FReading; }
  TChatTranslation &Translation() { return FTranslation; }

  // The window's events.
  void sbStartClick();
  void sbSkipClick();
  void sbTimeClick();
  void sbToolClick();
  // Enter made a new line in Memo1; line is the line it ended (the part
  // before the caret when Enter was pressed in the middle of a line).
  void Memo1KeyUp(const std::u16string &line);
  void TimerTimeSignalTimer();
  // The folder watch's change: fileName grew from old bytes.
  void FolderWatchChange(TFolderWatch &sender, const std::u16string &fileName, std::int64_t old);

  // Arms the time-signal timer for the next signal; nothing when it is off.
  void ScheduleTimeSignal();
  // Sets the chosen device's audio output and starts it (and its program,
  // when asked to), then updates Skip: the window's first show.
  void OpenSpeechDevice();
  // Skip is enabled only for a chosen device that can skip.
  void UpdateSkipButton();
  // The window closes: the watch ends and, when reading still ran, the
  // device is closed (with its program, when asked to).
  void FormDestroy();

private:
  void StartReading();
  void StopReading();
  void WatchChatLog(const std::u16string &path);
  void Speak(const std::u16string &text);
  // Shows an error of the reading in Memo1, each message once per Start.
  void ShowErrorOnce(const std::u16string &message);
  void ReportSkippedRules();
  // Runs step; an error it raises is shown in Memo1 instead of leaving the
  // handler, so the handler's last steps (buttons enabled again, the timer
  // armed again) always run.
  void Guarded(const std::function<void()> &step);

  IReadAloudView &FView;
  // With translation on, chat texts and typed lines go here instead of
  // being spoken at once.
  TChatTranslation FTranslation{
      FView, [this](const std::u16string &text) { Guarded([&] { Speak(text); }); }};
  bool FReading = false;
  std::unique_ptr<TFolderWatch> FFolderWatch;
  std::set<std::u16string> FShownErrors;
};
