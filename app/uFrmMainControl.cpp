// The main window as the read-aloud controller's view: its events go to
// TReadAloud, and what the controller asks to show is done here.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "Lib/uVTUtils.Win.h"
#include "app/uFrmMain.h"
#include "app/uFrmSetup.h"
#include "app/uQtText.h"

namespace {

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A text area's lines are separated by line feeds.
QString MemoText(const std::u16string &text) {
  QString plain = ToQString(text);
  plain.replace(QLatin1String("\r\n"), QLatin1String("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return plain;
}

} // namespace

void TFrmMain::ConnectControls() {
  connect(sbStart, &QToolButton::clicked, this, [this] { FReadAloud.sbStartClick(); });
  connect(sbSkip, &QToolButton::clicked, this, [this] { FReadAloud.sbSkipClick(); });
  connect(sbTime, &QToolButton::clicked, this, [this] { FReadAloud.sbTimeClick(); });
  connect(sbTool, &QToolButton::clicked, this, [this] { FReadAloud.sbToolClick(); });
  connect(sbURL, &QToolButton::clicked, this, &TFrmMain::sbURLClick);
  connect(TimerTimeSignal, &QTimer::timeout, this, [this] { FReadAloud.TimerTimeSignalTimer(); });
  Memo1->installEventFilter(this);
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Memo1 && event->type() == QEvent::KeyPress)
    Memo1KeyDown(static_cast<QKeyEvent *>(event)->key());
  else if (watched == Memo1 && event->type() == QEvent::KeyRelease)
    Memo1KeyUp(static_cast<QKeyEvent *>(event)->key());
  return QWidget::eventFilter(watched, event);
}

void TFrmMain::Memo1KeyDown(int key) {
  if (IsEnterKey(key))
    CrLine = Memo1->textCursor().blockNumber();
}

void TFrmMain::Memo1KeyUp(int key) {
  // No new line was made: Enter was held, or went down elsewhere.
  if (!IsEnterKey(key) || Memo1->textCursor().blockNumber() == CrLine)
    return;
  FReadAloud.Memo1KeyUp(ToU16(Memo1->document()->findBlockByNumber(CrLine).text()));
}

void TFrmMain::sbURLClick() { OpenURL(ToU16(sbURL->property("address").toString())); }

QToolButton *TFrmMain::Button(TToolButton button) const {
  switch (button) {
  case TToolButton::sbStart:
    return sbStart;
  case TToolButton::sbSkip:
    return sbSkip;
  case TToolButton::sbTime:
    return sbTime;
  case TToolButton::sbTool:
    return sbTool;
  }
  return sbStart;
}

void TFrmMain::SetStartButton(bool reading) {
  SetButtonIcon(sbStart, reading ? QStringLiteral("Read Stop") : QStringLiteral("Read Aloud"));
  sbStart->setText(reading ? QStringLiteral("Stop") : QStringLiteral("Start"));
}

void TFrmMain::SetButtonEnabled(TToolButton button, bool enabled) {
  Button(button)->setEnabled(enabled);
}

void TFrmMain::ProcessPendingPaints() {
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmMain::ArmTimeSignal(std::int64_t delayMs) {
  // TimeSignalDelay keeps the delay within what a timer holds.
  TimerTimeSignal->setInterval(static_cast<int>(delayMs));
  TimerTimeSignal->start();
}

void TFrmMain::DisarmTimeSignal() { TimerTimeSignal->stop(); }

void TFrmMain::ShowText(const std::u16string &text) {
  if (text.empty())
    return;
  // Suspended, so the area is never seen empty between clearing and filling.
  Memo1->setUpdatesEnabled(false);
  Memo1->setPlainText(MemoText(text));
  Memo1->setUpdatesEnabled(true);
}

void TFrmMain::ClearText() { Memo1->clear(); }

void TFrmMain::ClearTranslations() { MemoT->clear(); }

void TFrmMain::AppendTranslation(const std::u16string &text) {
  MemoT->appendPlainText(MemoText(text));
}

bool TFrmMain::ExecuteSettingsDialog() {
  // Not on top meanwhile, so the dialog is never behind the window; the
  // controller puts it back as set.
  SetStayOnTop(false);
  return FrmSetup != nullptr && FrmSetup->Execute();
}

void TFrmMain::ShowErrorBox(const std::u16string &text) {
  QMessageBox::critical(this, QStringLiteral("Error"), ToQString(text), QMessageBox::Ok);
}
