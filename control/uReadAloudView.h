#pragma once

#include <cstdint>
#include <string>

// The toolbar buttons whose enabled state the reading decides.
enum class TToolButton : std::uint8_t { sbStart, sbSkip, sbTime, sbTool };

// What the read-aloud controller (TReadAloud) asks of the main window. The
// window shows; it decides nothing. Every call comes on the main thread.
class IReadAloudView {
public:
  virtual ~IReadAloudView() = default;

  // Replaces everything in Memo1 by text (lines joined by CR LF); an empty
  // text changes nothing.
  virtual void ShowText(const std::u16string &text) = 0;
  // Empties Memo1 (after the settings changed).
  virtual void ClearText() = 0;
  // sbStart shows "Stop" with the icon "Read Stop" while reading runs,
  // "Start" with "Read Aloud" otherwise.
  virtual void SetStartButton(bool reading) = 0;
  virtual void SetButtonEnabled(TToolButton button, bool enabled) = 0;
  // Draws what changed so far (a button just disabled) before a long step.
  // Takes no user input, but timers and the workers' hand-overs may run
  // inside it.
  virtual void ProcessPendingPaints() = 0;

  // TimerTimeSignal: fires TimerTimeSignalTimer after delayMs milliseconds
  // (and again every delayMs until disarmed).
  virtual void ArmTimeSignal(std::int64_t delayMs) = 0;
  virtual void DisarmTimeSignal() = 0;

  // MemoT and its splitter, shown or hidden together.
  virtual void ShowTranslationPane(bool visible) = 0;
  virtual void ClearTranslations() = 0;
  // Appends text to MemoT as a new line: where the translations go.
  virtual void AppendTranslation(const std::u16string &text) = 0;

  virtual void SetStayOnTop(bool onTop) = 0;
  // Shows the settings dialog modally, over a window that is not on top
  // meanwhile. True when it was closed with OK: the settings were then
  // validated and saved.
  virtual bool ExecuteSettingsDialog() = 0;
  // A modal error box with one OK button; returns once it is closed. For
  // the translation server's errors.
  virtual void ShowErrorBox(const std::u16string &text) = 0;
};
