#include "control/uChatTranslation.h"

#include "Lib/uStrUtils.h"
#include "control/uReadAloudView.h"
#include "llm/uOllamaPrompts.h"
#include "settings/uSetup.h"

namespace {

// The context size and the pause between passes the workers are given.
constexpr std::int32_t NumCtx = 2048;
constexpr std::int32_t ChatQueueSleepMs = 500;

} // namespace

TChatTranslation::TChatTranslation(IReadAloudView &view, TSpeak speak)
    : FView(view), FSpeak(std::move(speak)) {}

TChatTranslation::~TChatTranslation() { StopChatQueue(); }

void TChatTranslation::Clear() {
  StringListChatQ.Clear();
  StringListChatA.Clear();
  FView.ClearTranslations();
  // An answer still coming from an earlier run belongs to a question that
  // is gone: taken, it would pair with the wrong one.
  ++FRun;
  FRepeatNoted = false;
  FDropNoted = false;
}

void TChatTranslation::StartChatQueue() {
  StopChatQueue();
  if (FClosed || !Setup.OllamaisUse)
    return;
  FReading = true;
  StartRun();
}

void TChatTranslation::StartRun() {
  const std::uint64_t run = FRun;
  OllamaThreadChatQueue = TOllamaThreadChatQueue::Create(
      Setup.OllamaHost, Setup.OllamaModel, Setup.OllamaSystemPrompt, Setup.OllamaPrompt,
      FGuard([this, run](std::u16string &text) { ChatQueueStart(run, text); }),
      FGuard([this, run](const std::u16string &text, std::int32_t evalCount) {
        ChatQueueEnd(run, text, evalCount);
      }),
      FGuard([this](const std::u16string &text) { OllamaError(text); }), NumCtx, ChatQueueSleepMs);
}

void TChatTranslation::StopChatQueue() {
  FReading = false;
  if (OllamaThreadChatQueue)
    OllamaThreadChatQueue->Terminate();
  OllamaThreadChatQueue.reset();
}

void TChatTranslation::Close() {
  FClosed = true;
  StopChatQueue();
}

void TChatTranslation::Queue(const std::u16string &text) {
  StringListChatQ.AddEx(text);
  // The first waiting text may be under way; the one after it is the
  // oldest that can go without upsetting the pairs.
  if (StringListChatQ.Count() - StringListChatA.Count() > MaxWaitingTexts) {
    StringListChatQ.Delete(static_cast<std::size_t>(StringListChatA.Count()) + 1);
    if (!FDropNoted)
      FView.AppendTranslation(u"Translation is behind: older chat texts are dropped untranslated.");
    FDropNoted = true;
  }
  // A run whose model load failed has ended; the next text tries again, so
  // translation resumes once the server is back.
  if (FReading && OllamaThreadChatQueue && OllamaThreadChatQueue->Finished())
    StartRun();
  else if (FWakeChatQueue && OllamaThreadChatQueue)
    OllamaThreadChatQueue->Wake();
}

void TChatTranslation::Generate(const std::u16string &text) {
  if (FClosed)
    return;
  TOllamaThreadGenerate::Create(
      Setup.OllamaHost, Setup.OllamaModel, Setup.OllamaPromptTest, text,
      FGuard([this](const std::u16string &answer, std::int32_t evalCount) {
        GenerateEnd(answer, evalCount);
      }),
      FGuard([this](const std::u16string &error) { OllamaError(error); }), NumCtx);
}

void TChatTranslation::ChatQueueStart(std::uint64_t run, std::u16string &text) {
  if (FClosed || run != FRun)
    return;
  text = BuildChatHistoryText(StringListChatQ, StringListChatA);
}

void TChatTranslation::ChatQueueEnd(std::uint64_t run, const std::u16string &text,
                                    std::int32_t /*evalCount*/) {
  // Every answer of the run answers the oldest question without one.
  if (FClosed || run != FRun || StringListChatQ.Count() <= StringListChatA.Count())
    return;
  ShowAnswer(text, true);
  WakeForWaiting();
}

void TChatTranslation::GenerateEnd(const std::u16string &text, std::int32_t /*evalCount*/) {
  if (FClosed)
    return;
  // One-off prompts leave no history.
  ShowAnswer(text, false);
}

void TChatTranslation::ShowAnswer(const std::u16string &text, bool keep) {
  const std::u16string answer = CleanResponseText(text);
  NoteSuccess();
  FView.AppendTranslation(answer);
  if (keep) {
    if (StringListChatA.Count() >= MaxAnswers) {
      StringListChatQ.Delete(0);
      StringListChatA.Delete(0);
    }
    StringListChatA.AddEx(answer);
    if (StringListChatQ.Count() == StringListChatA.Count())
      FDropNoted = false;
  }
  FSpeak(answer);
}

void TChatTranslation::NoteSuccess() {
  if (FLastError.empty())
    return;
  FLastError.clear();
  FRepeatNoted = false;
  FView.AppendTranslation(u"Translation works again.");
}

void TChatTranslation::WakeForWaiting() {
  // Texts waiting in a row go one after another, not a pause apart; after
  // a failure the pause stays, so a failing server is not asked without end.
  if (FWakeChatQueue && OllamaThreadChatQueue && StringListChatQ.Count() > StringListChatA.Count())
    OllamaThreadChatQueue->Wake();
}

// The first error is shown in a box. While the same error comes again with
// no answer in between (a server gone during a run fails every pass), it
// is noted once in MemoT instead of in a box after every pass.
void TChatTranslation::OllamaError(const std::u16string &text) {
  if (FClosed || text.empty())
    return;
  if (text != FLastError) {
    // Noted before the box: other hand-overs run while it is open.
    FLastError = text;
    FRepeatNoted = false;
    FView.ShowErrorBox(text);
  } else if (!FRepeatNoted) {
    FRepeatNoted = true;
    FView.AppendTranslation(u"Translation keeps failing: " + Trim(text));
  }
}
