#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "control/uReadAloudView.h"

// The main window as the controller sees it: keeps what it was told to show
// and how the buttons stand.
class RecordingView final : public IReadAloudView {
public:
  void ShowText(const std::u16string &text) override {
    if (text.empty())
      return;
    Memo1 = text;
    Shown.push_back(text);
  }
  void ClearText() override { Memo1.clear(); }
  void SetStartButton(bool reading) override { StartShowsStop = reading; }
  void SetButtonEnabled(TToolButton button, bool enabled) override { Enabled[button] = enabled; }
  void ProcessPendingPaints() override {
    PaintedEnabled.push_back(Enabled);
    if (DuringPaints)
      DuringPaints();
  }
  void ArmTimeSignal(std::int64_t delayMs) override { TimerDelay = delayMs; }
  void DisarmTimeSignal() override { TimerDelay.reset(); }
  void ShowTranslationPane(bool visible) override { TranslationPane = visible; }
  void ClearTranslations() override { MemoT.clear(); }
  void AppendTranslation(const std::u16string &text) override { MemoT.push_back(text); }
  void SetStayOnTop(bool onTop) override { StayOnTop = onTop; }
  bool ExecuteSettingsDialog() override {
    ++DialogsShown;
    if (DuringDialog)
      DuringDialog();
    return ConfirmDialog;
  }
  void ShowErrorBox(const std::u16string &text) override { ErrorBoxes.push_back(text); }

  bool IsEnabled(TToolButton button) const {
    const auto found = Enabled.find(button);
    return found == Enabled.end() || found->second;
  }

  std::u16string Memo1;
  std::vector<std::u16string> Shown; // every text Memo1 showed, in order
  std::vector<std::u16string> MemoT;
  bool StartShowsStop = false;
  std::map<TToolButton, bool> Enabled; // a button never set counts as enabled
  // How the buttons stood at each ProcessPendingPaints.
  std::vector<std::map<TToolButton, bool>> PaintedEnabled;
  std::optional<std::int64_t> TimerDelay; // armed with this delay
  std::optional<bool> TranslationPane;
  std::optional<bool> StayOnTop;
  int DialogsShown = 0;
  bool ConfirmDialog = false;
  std::vector<std::u16string> ErrorBoxes;
  // Run inside the calls, as the window runs timers and hand-overs there.
  std::function<void()> DuringPaints, DuringDialog;
};
