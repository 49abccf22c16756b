#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

// Runs steps on the next modal dialog of kind TDialog once it is shown, from
// inside its own event loop, as a person would act on it. A dialog the steps
// left open (a failed check returns early) is cancelled, and so is any other
// modal dialog that stands in the way for long, so a failing test never
// waits on one.
template <typename TDialog> void WhenModal(std::function<void(TDialog *)> steps) {
  auto *poll = new QTimer(qApp);
  poll->setInterval(10);
  QObject::connect(
      poll, &QTimer::timeout, poll, [poll, steps = std::move(steps), waited = 0]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<TDialog *>(modal);
        if (dialog == nullptr || !dialog->isVisible()) {
          if (auto *other = qobject_cast<QDialog *>(modal); other != nullptr && ++waited > 1000) {
            qWarning("an unexpected dialog stood in the way: %s", qPrintable(other->windowTitle()));
            other->reject();
            waited = 0;
          }
          return;
        }
        poll->stop();
        poll->deleteLater();
        const QPointer<TDialog> shown(dialog);
        steps(dialog);
        if (shown && shown->isVisible())
          shown->reject();
      });
  poll->start();
}
