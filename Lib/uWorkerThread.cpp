#include "Lib/uWorkerThread.h"

#include "platform/MainThread.h"
#include "platform/Platform.h"

TWorkerThread::TWorkerThread(TMode mode) : FMode(mode), FMainThread(platform::MainThread()) {}

// The last holder lets go here. When that is the run itself (the owner let
// go without waiting), this is the worker's own thread, which cannot join
// itself; otherwise the run has ended and only its thread's exit is left.
TWorkerThread::~TWorkerThread() {
  if (!FThread.joinable())
    return;
  if (FThread.get_id() == std::this_thread::get_id())
    FThread.detach();
  else
    FThread.join();
}

void TWorkerThread::Start() {
  if (FStarted)
    return;
  FStarted = true;
  FThread = std::thread(Run, shared_from_this());
  if (FMode == TMode::FreeOnTerminate)
    FThread.detach();
}

void TWorkerThread::Run(std::shared_ptr<TWorkerThread> self) {
  try {
    self->Execute();
  } catch (...) {
    // A run that fails ends; nothing else does.
  }
  self->FFinished = true;
  self->FMainThread->Notify();
}

void TWorkerThread::Terminate() {
  {
    std::lock_guard lock(FMutex);
    FTerminated = true;
  }
  FWakeCv.notify_all();
  WakeUp();
}

void TWorkerThread::Wake() {
  {
    std::lock_guard lock(FMutex);
    FWoken = true;
  }
  FWakeCv.notify_all();
  WakeUp();
}

bool TWorkerThread::TerminateAndWait() {
  Terminate();
  if (!FStarted)
    return true;
  if (FInHandOver > 0) {
    if (FThread.joinable())
      FThread.detach();
    return false;
  }
  FMainThread->WaitServing([this] { return FFinished.load(); });
  if (FThread.joinable())
    FThread.join();
  return true;
}

bool TWorkerThread::Sleep(std::chrono::milliseconds time) {
  std::unique_lock lock(FMutex);
  FWakeCv.wait_for(lock, time, [this] { return FTerminated || FWoken; });
  FWoken = false;
  return !FTerminated;
}

bool TWorkerThread::HandOver(const std::function<void()> &call) {
  return FMainThread->RunAndWait([this, &call] {
    // Counted so that TerminateAndWait knows it is called from inside it.
    ++FInHandOver;
    try {
      call();
    } catch (...) {
      --FInHandOver;
      throw;
    }
    --FInHandOver;
  });
}
