#pragma once

#include <cstdint>
#include <string>

#include <QWidget>

#include "app/uSVGIconList.h"
#include "control/uReadAloud.h"
#include "control/uReadAloudView.h"

class QPlainTextEdit;
class QShowEvent;
class QSplitter;
class QTimer;
class QToolButton;

// The main window: a toolbar (Start/Stop, Skip, Time, Setup and the product
// page link) over the latest text (Memo1) and the translations (MemoT).
// Components carry their form names as object names. A view: its toolbar,
// timer and typed lines go to the read-aloud controller (TReadAloud), which
// tells it what to show.
class TFrmMain final : public QWidget, public IReadAloudView {
  Q_OBJECT

public:
  explicit TFrmMain(QWidget *parent = nullptr);
  ~TFrmMain() override;

  // Icons and application style for the current light/dark choice.
  void ApplyTheme();
  // On top of other windows exactly when Setup.StayOnTop is set.
  void ApplyStayOnTop();
  void UpdateSkipButton() { FReadAloud.UpdateSkipButton(); }
  // The behaviour behind the window, for the benchmarks.
  TReadAloud &ReadAloud() { return FReadAloud; }
  // Shows the named icon of the current icon list on a toolbar button; the
  // button keeps the name, so a theme switch shows the same icon.
  void SetButtonIcon(QToolButton *button, const QString &name);

  // IReadAloudView.
  void ShowText(const std::u16string &text) override;
  void ClearText() override;
  void SetStartButton(bool reading) override;
  void SetButtonEnabled(TToolButton button, bool enabled) override;
  void ProcessPendingPaints() override;
  void ArmTimeSignal(std::int64_t delayMs) override;
  void DisarmTimeSignal() override;
  void ShowTranslationPane(bool visible) override;
  void ClearTranslations() override;
  void AppendTranslation(const std::u16string &text) override;
  void SetStayOnTop(bool onTop) override;
  bool ExecuteSettingsDialog() override;
  void ShowErrorBox(const std::u16string &text) override;

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void CreateComponents();
  QToolButton *CreateButton(const QString &name, const QString &caption, const QString &iconName,
                            int width);
  void ConnectControls();

  void FormCreate();
  void FormShow();
  void FormDestroy();

  // Event wiring (uFrmMainControl.cpp).
  void sbURLClick();
  // The caret's side of the typed line: Enter going down notes its line,
  // Enter coming up hands that line to the controller.
  void Memo1KeyDown(int key);
  void Memo1KeyUp(int key);
  QToolButton *Button(TToolButton button) const;

  QWidget *Panel1 = nullptr;
  QToolButton *sbStart = nullptr;
  QToolButton *sbSkip = nullptr;
  QToolButton *sbTime = nullptr;
  QToolButton *sbTool = nullptr;
  QToolButton *sbURL = nullptr;
  QWidget *PanelM = nullptr;
  QPlainTextEdit *Memo1 = nullptr;
  QSplitter *spMemoT = nullptr;
  QPlainTextEdit *MemoT = nullptr;
  QTimer *TimerTimeSignal = nullptr;
  TSVGIconList SVGIconVirtualImageList1;
  TSVGIconList SVGIconVirtualImageList2;
  const TSVGIconList *FImages = &SVGIconVirtualImageList1;

  bool isFirst = false;
  std::int32_t CrLine = 0;
  // Talks to the widgets above; FormDestroy stops its watch while they
  // still exist.
  TReadAloud FReadAloud{*this};
};
