#include "llm/uOllamaThreads.h"

#include <condition_variable>
#include <mutex>

#include "llm/uOllamaPrompts.h"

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

std::shared_ptr<TOllamaThreadGenerate>
TOllamaThreadGenerate::Create(const std::u16string &AHost, const std::u16string &AModel,
                              const std::u16string &APrompt, const std::u16string &AInput,
                              TOllamaThreadEnd AOllamaThreadEnd,
                              TOllamaThreadError AOllamaThreadError, std::int32_t ANumCtx) {
  std::shared_ptr<TOllamaThreadGenerate> thread(
      new TOllamaThreadGenerate(AHost, AModel, APrompt, AInput, std::move(AOllamaThreadEnd),
                                std::move(AOllamaThreadError), ANumCtx));
  Launch(thread);
  return thread;
}

TOllamaThreadGenerate::TOllamaThreadGenerate(std::u16string host, std::u16string model,
                                             std::u16string prompt, std::u16string input,
                                             TOllamaThreadEnd onEnd, TOllamaThreadError onError,
                                             std::int32_t numCtx)
    : FOllamaHost(std::move(host)), FOllamaModel(std::move(model)), FPrompt(std::move(prompt)),
      FInput(std::move(input)), FOllamaNumCtx(numCtx), FOllamaThreadEnd(std::move(onEnd)),
      FOllamaThreadError(std::move(onError)) {}

void TOllamaThreadGenerate::Execute() {
  TOllamaRequest request = NewRequest();
  PreparePostRequest(request);
  const TOllamaAnswer answer = SendGenerate(request, FOllamaHost, FOllamaModel,
                                            ApplyPromptTemplate(FPrompt, FInput), FOllamaNumCtx);
  if (answer.Code != OllamaSuccess)
    ReportError(FOllamaThreadError, answer.Code);
  else if (FOllamaThreadEnd)
    Report([&] { FOllamaThreadEnd(answer.Text, answer.EvalCount); });
}

std::shared_ptr<TOllamaThreadChatQueue> TOllamaThreadChatQueue::Create(
    const std::u16string &AHost, const std::u16string &AModel, const std::u16string &ASystemPrompt,
    const std::u16string &APrompt, TOllamaThreadStart AOllamaThreadStart,
    TOllamaThreadEnd AOllamaThreadEnd, TOllamaThreadError AOllamaThreadError, std::int32_t ANumCtx,
    std::int32_t ASleep) {
  std::shared_ptr<TOllamaThreadChatQueue> thread(new TOllamaThreadChatQueue(
      AHost, AModel, ASystemPrompt, APrompt, std::move(AOllamaThreadStart),
      std::move(AOllamaThreadEnd), std::move(AOllamaThreadError), ANumCtx, ASleep));
  Launch(thread);
  return thread;
}

TOllamaThreadChatQueue::TOllamaThreadChatQueue(std::u16string host, std::u16string model,
                                               std::u16string systemPrompt, std::u16string prompt,
                                               TOllamaThreadStart onStart, TOllamaThreadEnd onEnd,
                                               TOllamaThreadError onError, std::int32_t numCtx,
                                               std::int32_t sleep)
    : FOllamaHost(std::move(host)), FOllamaModel(std::move(model)),
      FOllamaSystemPrompt(std::move(systemPrompt)), FOllamaPrompt(std::move(prompt)),
      FOllamaNumCtx(numCtx), FOllamaSleep(sleep), FOllamaThreadStart(std::move(onStart)),
      FOllamaThreadEnd(std::move(onEnd)), FOllamaThreadError(std::move(onError)) {}

void TOllamaThreadChatQueue::Execute() {
  // One request object for the whole run: its connection to the server is
  // kept from the load to the unload.
  TOllamaRequest request = NewRequest();
  PreparePostRequest(request);
  const TOllamaDone loaded = LoadModel(request, FOllamaHost, FOllamaModel);
  if (loaded.Code != OllamaSuccess || !loaded.Done) {
    // A server that answers the load without loading gets the general text.
    ReportError(FOllamaThreadError, loaded.Code != OllamaSuccess ? loaded.Code : OllamaNoResult);
    return;
  }
  try {
    Passes(request);
  } catch (...) {
    // A callback that failed ends the passes; the model is still unloaded.
  }
  // Its failure is nobody's business: the server drops the model in time.
  UnloadModel(request, FOllamaHost, FOllamaModel);
}

void TOllamaThreadChatQueue::Passes(TOllamaRequest &request) {
  TStringListChat history;
  while (!Terminated()) {
    std::u16string text;
    if (!Report([&] {
          if (FOllamaThreadStart)
            FOllamaThreadStart(text);
        }))
      return;
    history.SetText(text);
    if (history.Count() > 0) {
      const TOllamaAnswer answer = SendChat(request, FOllamaHost, FOllamaModel, FOllamaSystemPrompt,
                                            FOllamaPrompt, history, FOllamaNumCtx);
      if (answer.Code != OllamaSuccess)
        ReportError(FOllamaThreadError, answer.Code);
      else if (FOllamaThreadEnd)
        Report([&] { FOllamaThreadEnd(answer.Text, answer.EvalCount); });
    }
    if (FOllamaSleep > 0)
      Sleep(std::chrono::milliseconds(FOllamaSleep));
  }
}
