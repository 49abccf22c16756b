#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Lib/uWorkerThread.h"
#include "llm/uOllama.h"

// The workers that talk to the language-model server, so that the main
// thread never waits for the network. Each run reports through callbacks
// that it hands over to the main thread and waits for; a callback may touch
// the windows freely. Runs free themselves (FreeOnTerminate): Create returns
// a pointer the caller may keep to ask the run to end or to see it ended,
// or drop.

// A run failed; AText is the text of its result code.
using TOllamaThreadError = std::function<void(const std::u16string &AText)>;
// The installed models' names, in the server's order.
using TOllamaThreadModelListEnd =
    std::function<void(const std::vector<std::u16string> &AOllamaModelList)>;
// The chat-queue run asks for the conversation to translate; AText comes in
// empty and goes out as the text form of a TStringListChat (empty: nothing
// waits).
using TOllamaThreadStart = std::function<void(std::u16string &AText)>;
// An answer; AEvalCount is the server's count of the prompt's tokens.
using TOllamaThreadEnd = std::function<void(const std::u16string &AText, std::int32_t AEvalCount)>;

// What the three runs share: the abort of their transfers and the reports
// to the main thread. Every run is in the program's list of live runs
// (AbortOllamaThreads) until its worker is freed.
class TOllamaThread : public TWorkerThread {
public:
  ~TOllamaThread() override;

  // Any thread: the transfer in flight ends at once, later ones fail at
  // their start, and the run reports nothing more; a chat-queue run ends.
  void Abort();
  bool Aborted() const;

protected:
  TOllamaThread();
  // Registers the run as live and starts it.
  static void Launch(const std::shared_ptr<TOllamaThread> &thread);
  // A request object whose transfers Abort ends.
  TOllamaRequest NewRequest() const;
  // Runs report on the main thread, the worker waiting, unless the run was
  // aborted (checked there too, so nothing runs once Abort has returned on
  // the main thread). False when report did not run.
  bool Report(const std::function<void()> &report);
  void ReportError(const TOllamaThreadError &onError, std::int32_t code);

private:
  const std::shared_ptr<platform::THttpAbort> FAbort;
};

// Fetches the installed models once (the settings dialog's model list).
class TOllamaThreadModelList final : public TOllamaThread {
public:
  // Starts a fetch from host; its result goes to AOllamaThreadModelListEnd,
  // or its failure to AOllamaThreadError. Either may be empty.
  static std::shared_ptr<TOllamaThreadModelList>
  Create(const std::u16string &AHost, TOllamaThreadModelListEnd AOllamaThreadModelListEnd,
         TOllamaThreadError AOllamaThreadError);

protected:
  void Execute() override;

private:
  TOllamaThreadModelList(std::u16string host, TOllamaThreadModelListEnd onListEnd,
                         TOllamaThreadError onError);

  const std::u16string FOllamaHost;
  const TOllamaThreadModelListEnd FOllamaThreadModelListEnd;
  const TOllamaThreadError FOllamaThreadError;
};

// One one-shot generation: a line the user typed, put into a prompt.
class TOllamaThreadGenerate final : public TOllamaThread {
public:
  // Sends APrompt with its "###" replaced by AInput; the answer goes to
  // AOllamaThreadEnd, a failure to AOllamaThreadError.
  static std::shared_ptr<TOllamaThreadGenerate>
  Create(const std::u16string &AHost, const std::u16string &AModel, const std::u16string &APrompt,
         const std::u16string &AInput, TOllamaThreadEnd AOllamaThreadEnd,
         TOllamaThreadError AOllamaThreadError, std::int32_t ANumCtx);

protected:
  void Execute() override;

private:
  TOllamaThreadGenerate(std::u16string host, std::u16string model, std::u16string prompt,
                        std::u16string input, TOllamaThreadEnd onEnd, TOllamaThreadError onError,
                        std::int32_t numCtx);

  const std::u16string FOllamaHost, FOllamaModel;
  const std::u16string FPrompt, FInput;
  const std::int32_t FOllamaNumCtx;
  const TOllamaThreadEnd FOllamaThreadEnd;
  const TOllamaThreadError FOllamaThreadError;
};

// The translation of the chat while reading aloud runs. Loads the model,
// then pass after pass asks its owner for the conversation (AOllamaThreadStart),
// sends it to the chat endpoint and hands the answer over, pausing ASleep
// milliseconds after each pass (Wake ends a pause early: new text waits);
// once terminated it unloads the model and ends. A request under way when
// it is terminated is completed and its answer still handed over. A failed
// load ends the run after reporting it; a failed pass only that pass.
class TOllamaThreadChatQueue final : public TOllamaThread {
public:
  static std::shared_ptr<TOllamaThreadChatQueue>
  Create(const std::u16string &AHost, const std::u16string &AModel,
         const std::u16string &ASystemPrompt, const std::u16string &APrompt,
         TOllamaThreadStart AOllamaThreadStart, TOllamaThreadEnd AOllamaThreadEnd,
         TOllamaThreadError AOllamaThreadError, std::int32_t ANumCtx, std::int32_t ASleep);

protected:
  void Execute() override;

private:
  TOllamaThreadChatQueue(std::u16string host, std::u16string model, std::u16string systemPrompt,
                         std::u16string prompt, TOllamaThreadStart onStart, TOllamaThreadEnd onEnd,
                         TOllamaThreadError onError, std::int32_t numCtx, std::int32_t sleep);
  // The passes, until terminated or the owner no longer answers.
  void Passes(TOllamaRequest &request);

  const std::u16string FOllamaHost, FOllamaModel;
  const std::u16string FOllamaSystemPrompt, FOllamaPrompt;
  const std::int32_t FOllamaNumCtx;
  const std::int32_t FOllamaSleep;
  const TOllamaThreadStart FOllamaThreadStart;
  const TOllamaThreadEnd FOllamaThreadEnd;
  const TOllamaThreadError FOllamaThreadError;
};

// Ends every run still going (the program closes): their transfers are
// aborted, a chat-queue run ends without unloading, nothing more is
// reported. Main thread.
void AbortOllamaThreads();
// Waits until every run has ended and its worker is freed, at most timeout
// (an aborted run ends at once: it waits for the network no more). True
// when none is left. Call it after the main thread stopped serving
// hand-overs and before the HTTP service goes.
bool WaitForOllamaThreads(std::chrono::milliseconds timeout);

// An owner that may go before its runs (a window) makes their callbacks
// through the guard it owns: a callback whose guard is gone does nothing.
// Callbacks run on the main thread, where the owner goes too, so no lock.
class TOllamaCallbackGuard {
public:
  template <class TCall> auto operator()(TCall call) const {
    return [alive = std::weak_ptr<const char>(FAlive), call = std::move(call)](auto &&...args) {
      if (!alive.expired())
        call(std::forward<decltype(args)>(args)...);
    };
  }

private:
  std::shared_ptr<const char> FAlive = std::make_shared<const char>();
};
