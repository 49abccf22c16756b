#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
class IMainThread;
} // namespace platform

// One worker thread, the ground of every worker of the program (the folder
// watch, the language-model requests). A worker derives from this class,
// writes its run in Execute and reaches the main thread only through
// HandOver; the owner talks to it through Terminate, Wake and Finished.
//
// Lifetimes. A worker is held by shared pointers: the thread holds it for as
// long as the run lasts, so the worker and all it owns outlive the run,
// whatever the owner does meanwhile. It holds the hand-over queue the same
// way, so a run still going when the program closes the queue finds
// HandOver returning false, never a freed queue.
// - Owned: the owner keeps the worker and ends it with TerminateAndWait,
//   which waits for the run while serving its hand-overs.
// - FreeOnTerminate: the owner never waits. It may keep the pointer, to
//   Terminate or Wake the worker and read Finished, or drop it; the worker is
//   freed once its run has ended and no one holds it.
class TWorkerThread : public std::enable_shared_from_this<TWorkerThread> {
public:
  enum class TMode { Owned, FreeOnTerminate };

  virtual ~TWorkerThread();
  TWorkerThread(const TWorkerThread &) = delete;
  TWorkerThread &operator=(const TWorkerThread &) = delete;

  // Main thread: starts the run on a thread of its own; once only, later
  // calls do nothing. The worker must be held by a shared pointer.
  void Start();
  bool Started() const { return FStarted; }

  // Any thread: asks the run to end. A Sleep returns at once, and so does
  // the run's own wait (see WakeUp).
  void Terminate();
  // Any thread: wakes the run without asking it to end (new work came). A
  // Wake while the run is busy makes its next Sleep return at once.
  void Wake();
  bool Terminated() const { return FTerminated; }
  // Any thread: true once the run has ended. The run then calls Notify on
  // the hand-over, so a WaitServing of the main thread looks again.
  bool Finished() const { return FFinished; }

  // Main thread: Terminate, then wait for the run to end while serving the
  // hand-overs meanwhile (the run may be blocked in one). Returns true once
  // the run has ended, or when it never started. Called from inside one of
  // this worker's own hand-overs it cannot wait, as the thread waits for
  // that very call: it lets the thread go instead, to end on its own once
  // the call has returned, and returns false.
  bool TerminateAndWait();

protected:
  // Takes the hand-over of platform::MainThread(): create workers on the
  // main thread, with the services installed.
  explicit TWorkerThread(TMode mode);

  // The run, on the worker's thread. An exception that escapes it ends the
  // run, not the program.
  virtual void Execute() = 0;
  // Called by Terminate and Wake, on their thread, after the flag is set: a
  // run that waits on something else than Sleep (the folder watch waits on
  // its change notification) wakes that wait here. Must not block.
  virtual void WakeUp() {}

  // Worker: sleeps until time has passed or Terminate or Wake is called.
  // Returns false once terminated.
  bool Sleep(std::chrono::milliseconds time);
  // Worker: runs call on the main thread and waits until it has run. An
  // exception of call is rethrown here. Returns false, without running
  // call, once the main thread no longer serves (the program is closing):
  // the run should end then and touch nothing of its owner's.
  bool HandOver(const std::function<void()> &call);

private:
  static void Run(std::shared_ptr<TWorkerThread> self);

  const TMode FMode;
  const std::shared_ptr<platform::IMainThread> FMainThread;
  std::mutex FMutex; // guards FWoken and the writes of FTerminated, for Sleep
  std::condition_variable FWakeCv;
  std::atomic<bool> FTerminated{false};
  bool FWoken = false;
  std::atomic<bool> FFinished{false};
  // Main thread only.
  bool FStarted = false;
  int FInHandOver = 0; // hand-overs of this worker running now
  std::thread FThread; // joinable only for an Owned run not yet waited for
};
