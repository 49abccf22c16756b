#include "llm/uOllamaThreads.h"

#include <condition_variable>
#include <mutex>

namespace {

// The live runs. Held by weak pointers: a run's worker is freed when it has
// ended and no owner holds it, and tells the list so from its destructor.
// Never destroyed, so a run that ends while the program exits still finds
// it.
struct TLiveRuns {
  std::mutex Mutex;
  std::condition_variable Freed;
  std::vector<std::weak_ptr<TOllamaThread>> Runs;

  void Prune() {
    std::erase_if(Runs, [](const auto &run) { return run.expired(); });
  }
};

TLiveRuns &LiveRuns() {
  static auto *runs = new TLiveRuns;
  return *runs;
}

} // namespace

TOllamaThread::TOllamaThread()
    : TWorkerThread(TMode::FreeOnTerminate), FAbort(std::make_shared<platform::THttpAbort>()) {}

TOllamaThread::~TOllamaThread() {
  TLiveRuns &live = LiveRuns();
  {
    std::lock_guard lock(live.Mutex);
    live.Prune();
  }
  live.Freed.notify_all();
}

void TOllamaThread::Launch(const std::shared_ptr<TOllamaThread> &thread) {
  {
    TLiveRuns &live = LiveRuns();
    std::lock_guard lock(live.Mutex);
    live.Prune();
    live.Runs.push_back(thread);
  }
  thread->Start();
}

void TOllamaThread::Abort() {
  FAbort->Abort();
  Terminate();
}

bool TOllamaThread::Aborted() const { return FAbort->Aborted(); }

TOllamaRequest TOllamaThread::NewRequest() const {
  TOllamaRequest request;
  request.Abort = FAbort;
  return request;
}

bool TOllamaThread::Report(const std::function<void()> &report) {
  if (Aborted())
    return false;
  bool reported = false;
  const bool served = HandOver([&] {
    if (Aborted())
      return;
    report();
    reported = true;
  });
  return served && reported;
}

void TOllamaThread::ReportError(const TOllamaThreadError &onError, std::int32_t code) {
  if (onError)
    Report([&] { onError(OllamaErrorText(code)); });
}

void AbortOllamaThreads() {
  std::vector<std::shared_ptr<TOllamaThread>> runs;
  {
    TLiveRuns &live = LiveRuns();
    std::lock_guard lock(live.Mutex);
    for (const auto &run : live.Runs)
      if (auto held = run.lock())
        runs.push_back(std::move(held));
  }
  // Outside the lock: the last holder of a run may be this list, and its
  // destructor takes the lock.
  for (const auto &run : runs)
    run->Abort();
}

bool WaitForOllamaThreads(std::chrono::milliseconds timeout) {
  TLiveRuns &live = LiveRuns();
  std::unique_lock lock(live.Mutex);
  return live.Freed.wait_for(lock, timeout, [&] {
    live.Prune();
    return live.Runs.empty();
  });
}

std::shared_ptr<TOllamaThreadModelList>
TOllamaThreadModelList::Create(const std::u16string &AHost,
                               TOllamaThreadModelListEnd AOllamaThreadModelListEnd,
                               TOllamaThreadError AOllamaThreadError) {
  std::shared_ptr<TOllamaThreadModelList> thread(new TOllamaThreadModelList(
      AHost, std::move(AOllamaThreadModelListEnd), std::move(AOllamaThreadError)));
  Launch(thread);
  return thread;
}

TOllamaThreadModelList::TOllamaThreadModelList(std::u16string host,
                                               TOllamaThreadModelListEnd onListEnd,
                                               TOllamaThreadError onError)
    : FOllamaHost(std::move(host)), FOllamaThreadModelListEnd(std::move(onListEnd)),
      FOllamaThreadError(std::move(onError)) {}

void TOllamaThreadModelList::Execute() {
  TOllamaRequest request = NewRequest();
  PrepareGetRequest(request, FOllamaHost, u"tags");
  const TOllamaReply reply = ExecuteRequest(request);
  std::int32_t lastError = reply.Code;
  if (lastError == OllamaSuccess) {
    const TOllamaModelList list = ParseModelList(reply.Body);
    lastError = list.Code;
    if (lastError == OllamaSuccess && FOllamaThreadModelListEnd)
      Report([&] { FOllamaThreadModelListEnd(list.Names); });
  }
  if (lastError < 0)
    ReportError(FOllamaThreadError, lastError);
}
