#pragma once

#include <memory>

class QObject;
namespace platform {
class TMainThreadQueue;
} // namespace platform

// The workers' hand-over queue, served by the Qt event loop of the thread
// that creates this object: a hand-over posts a queued call that drains it.
class TQtMainThread {
public:
  TQtMainThread();
  // Closes the queue (workers still waiting are released; calls posted but
  // not yet run are dropped) and lets go of it: a worker still running keeps
  // it until it ends.
  ~TQtMainThread();
  TQtMainThread(const TQtMainThread &) = delete;
  TQtMainThread &operator=(const TQtMainThread &) = delete;

  const std::shared_ptr<platform::TMainThreadQueue> &Queue() const { return FQueue; }

private:
  std::shared_ptr<platform::TMainThreadQueue> FQueue;
  // Receives the posted calls; with it gone, calls still posted are dropped.
  std::unique_ptr<QObject> FWakeContext;
};
