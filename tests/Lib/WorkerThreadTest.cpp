#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "Lib/uWorkerThread.h"
#include "platform/MainThread.h"
#include "tests/fakes/PumpedMainThread.h"
#include "tests/fakes/ScopedServices.h"

using namespace std::chrono_literals;

namespace {

// A worker whose run is given by the test.
class TTestWorker final : public TWorkerThread {
public:
  using TRun = std::function<void(TTestWorker &)>;
  TTestWorker(TMode mode, TRun run) : TWorkerThread(mode), FRun(std::move(run)) {}

  using TWorkerThread::HandOver;
  using TWorkerThread::Sleep;

protected:
  void Execute() override { FRun(*this); }

private:
  TRun FRun;
};

std::shared_ptr<TTestWorker> StartWorker(TWorkerThread::TMode mode, TTestWorker::TRun run) {
  auto worker = std::make_shared<TTestWorker>(mode, std::move(run));
  worker->Start();
  return worker;
}

platform::TServices WithMainThread(std::shared_ptr<platform::IMainThread> mainThread) {
  platform::TServices services;
  services.MainThread = std::move(mainThread);
  return services;
}

// For waits where no main thread serves any more.
bool Eventually(const std::function<bool()> &done) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  return done();
}

class WorkerThreadTest : public ::testing::Test {
protected:
  std::shared_ptr<PumpedMainThread> mainThread = std::make_shared<PumpedMainThread>();
  ScopedServices services{WithMainThread(mainThread)};
};

} // namespace

// A pause of an hour ends at once on Wake and on Terminate. A run that
// hands over once more after Terminate (an answer that was under way) is
// served while the owner waits for it.
TEST_F(WorkerThreadTest, SleepEndsAtOnceOnWakeAndTerminate) {
  std::atomic<int> passes{0};
  int served = 0;
  auto worker = StartWorker(TWorkerThread::TMode::Owned, [&](TTestWorker &self) {
    for (;;) {
      self.HandOver([&] { ++served; });
      ++passes;
      if (!self.Sleep(1h))
        break;
    }
    self.HandOver([&] { ++served; });
  });
  ASSERT_TRUE(mainThread->PumpUntil([&] { return passes == 1; }));
  worker->Wake();
  ASSERT_TRUE(mainThread->PumpUntil([&] { return passes == 2; }));
  mainThread->PumpFor(50ms);
  EXPECT_EQ(passes, 2); // one Wake, one pass
  EXPECT_FALSE(worker->Finished());
  EXPECT_TRUE(worker->TerminateAndWait());
  EXPECT_TRUE(worker->Finished());
  EXPECT_EQ(served, 3);
}

// Waiting for a worker that is blocked in a hand-over serves that hand-over.
TEST_F(WorkerThreadTest, TerminateAndWaitServesAPendingHandOver) {
  bool ran = false;
  auto worker = StartWorker(TWorkerThread::TMode::Owned, [&](TTestWorker &self) {
    EXPECT_TRUE(self.HandOver([&] { ran = true; }));
  });
  ASSERT_TRUE(Eventually([&] { return mainThread->PendingCount() == 1; }));
  EXPECT_TRUE(worker->TerminateAndWait());
  EXPECT_TRUE(ran);
}

// An owner that stops its worker from inside the worker's own hand-over (a
// handler that stops reading) cannot wait for it: the worker ends on its
// own right after, and is freed then.
TEST_F(WorkerThreadTest, StopFromInsideItsOwnHandOverLetsTheWorkerEndOnItsOwn) {
  std::shared_ptr<TWorkerThread> owner;
  std::atomic<bool> afterHandOver{false};
  owner = StartWorker(TWorkerThread::TMode::Owned, [&](TTestWorker &self) {
    self.HandOver([&] {
      EXPECT_FALSE(owner->TerminateAndWait());
      owner.reset();
    });
    afterHandOver = self.Terminated();
  });
  std::weak_ptr<TWorkerThread> gone = owner;
  ASSERT_TRUE(mainThread->PumpUntil([&] { return gone.expired(); }));
  EXPECT_TRUE(afterHandOver);
}

// An error that escapes a run ends that run, and nothing else.
TEST_F(WorkerThreadTest, AnErrorOfTheRunEndsTheRun) {
  auto worker = StartWorker(TWorkerThread::TMode::FreeOnTerminate,
                            [](TTestWorker &) { throw std::runtime_error("lost connection"); });
  ASSERT_TRUE(mainThread->PumpUntil([&] { return worker->Finished(); }));
}

// The program closes its hand-over queue at exit and lets go of it while
// self-freeing workers still run: one is blocked in a hand-over, one hands
// over only afterwards. Both are refused without their call being run, end,
// and are freed, and the queue goes with the last of them.
TEST(WorkerThread, WorkersEndCleanlyWhenTheMainThreadClosesItsQueue) {
  auto queue = std::make_shared<platform::TMainThreadQueue>();
  std::weak_ptr<platform::TMainThreadQueue> queueGone = queue;
  std::atomic<int> blockedResult{-1}, lateResult{-1};
  std::atomic<bool> ran{false};
  std::weak_ptr<TWorkerThread> blockedGone, lateGone;
  {
    ScopedServices services(WithMainThread(queue));
    const auto mode = TWorkerThread::TMode::FreeOnTerminate;
    auto blocked = StartWorker(mode, [&](TTestWorker &self) {
      blockedResult = self.HandOver([&] { ran = true; }) ? 1 : 0;
    });
    auto late = StartWorker(mode, [&](TTestWorker &self) {
      self.Sleep(1h);
      lateResult = self.HandOver([&] { ran = true; }) ? 1 : 0;
    });
    blockedGone = blocked;
    lateGone = late;
    ASSERT_TRUE(Eventually([&] { return queue->PendingCount() == 1; }));
    queue->Close();
    queue.reset();
    late->Wake();
  }
  EXPECT_TRUE(Eventually([&] { return blockedGone.expired() && lateGone.expired(); }));
  EXPECT_TRUE(Eventually([&] { return queueGone.expired(); }));
  EXPECT_EQ(blockedResult, 0);
  EXPECT_EQ(lateResult, 0);
  EXPECT_FALSE(ran);
}
