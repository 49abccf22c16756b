#include "app/uQtMainThread.h"

#include <QMetaObject>
#include <QObject>

#include "platform/MainThread.h"

TQtMainThread::TQtMainThread()
    : FQueue(std::make_shared<platform::TMainThreadQueue>()),
      FWakeContext(std::make_unique<QObject>()) {
  // Weak: the queue holds this wake-up, and must not hold itself.
  std::weak_ptr<platform::TMainThreadQueue> queue = FQueue;
  QObject *context = FWakeContext.get();
  FQueue->SetWakeUp([queue, context] {
    QMetaObject::invokeMethod(
        context,
        [queue] {
          if (auto alive = queue.lock())
            alive->ServePending();
        },
        Qt::QueuedConnection);
  });
}

TQtMainThread::~TQtMainThread() {
  FQueue->Close();
  FWakeContext.reset();
}
