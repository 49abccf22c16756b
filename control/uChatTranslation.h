#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "llm/uOllamaThreads.h"
#include "llm/uStringListChat.h"

class IReadAloudView;

// The read-aloud controller's translation: the chat texts waiting for their
// translation and the answers kept as the conversation's history, the
// chat-queue worker that translates them while reading runs, the one-off
// generations of typed lines, and what the window is told of them (answers
// appended to MemoT and spoken, errors). Lives on the main thread; the
// workers reach it only through their hand-overs, and do nothing once it is
// gone.
class TChatTranslation {
public:
  using TSpeak = std::function<void(const std::u16string &text)>;

  // Answers are spoken through speak, which must not throw.
  TChatTranslation(IReadAloudView &view, TSpeak speak);
  // Asks the chat-queue worker to end; waits for nothing.
  ~TChatTranslation();
  TChatTranslation(const TChatTranslation &) = delete;
  TChatTranslation &operator=(const TChatTranslation &) = delete;

  // At most this many chat texts wait for their translation; beyond that
  // the oldest are dropped untranslated, which MemoT says once.
  static constexpr int MaxWaitingTexts = 20;
  // Answered pairs kept as the history sent with every question.
  static constexpr int MaxAnswers = 6;

  // Reading starts: the questions, answers and MemoT are emptied; answers
  // of any earlier chat-queue run are not taken any more.
  void Clear();
  // With translation on (Setup.OllamaisUse), a chat-queue worker of the
  // current settings starts translating what is queued. With it off there
  // is none: no model is loaded and no server asked.
  void StartChatQueue();
  // Asks the worker to end: a request under way is completed and its answer
  // still shown and spoken; then the model is unloaded.
  void StopChatQueue();
  // A chat text to translate, oldest first.
  void Queue(const std::u16string &text);
  // A typed line sent as a one-off prompt (Setup.OllamaPromptTest).
  void Generate(const std::u16string &text);
  // The window closes: the worker is asked to end, and nothing any worker
  // hands over is shown or spoken any more.
  void Close();

  // The workers' callbacks. run is the number of the chat-queue run.
  void ChatQueueStart(std::uint64_t run, std::u16string &text);
  void ChatQueueEnd(std::uint64_t run, const std::u16string &text, std::int32_t evalCount);
  void GenerateEnd(const std::u16string &text, std::int32_t evalCount);
  void OllamaError(const std::u16string &text);

  // A chat-queue worker of this reading runs (it ends early when the model
  // could not be loaded).
  bool ChatQueueRunning() const {
    return OllamaThreadChatQueue && !OllamaThreadChatQueue->Finished();
  }
  const TStringListChat &Questions() const { return StringListChatQ; }
  const TStringListChat &Answers() const { return StringListChatA; }
  // Without waking, a queued text waits for the worker's next pass (the
  // benchmark compares the two).
  void SetWakeChatQueue(bool wake) { FWakeChatQueue = wake; }

private:
  void StartRun();
  // An answer of the current run: shown, kept, spoken.
  void ShowAnswer(const std::u16string &text, bool keep);
  void NoteSuccess();
  // Wakes the worker when a question waits for it.
  void WakeForWaiting();

  IReadAloudView &FView;
  const TSpeak FSpeak;
  TStringListChat StringListChatQ; // questions: answered ones, then waiting ones
  TStringListChat StringListChatA; // answers, entry i for question i
  std::shared_ptr<TOllamaThreadChatQueue> OllamaThreadChatQueue;
  // Runs are numbered; the lists take answers only of the run they were
  // last cleared for.
  std::uint64_t FRun = 0;
  bool FReading = false; // between StartChatQueue and StopChatQueue
  bool FClosed = false;
  bool FWakeChatQueue = true;
  // The last error shown in a box, until an answer comes; whether its
  // repetition was noted in MemoT.
  std::u16string FLastError;
  bool FRepeatNoted = false;
  bool FDropNoted = false;
  TOllamaCallbackGuard FGuard;
};
