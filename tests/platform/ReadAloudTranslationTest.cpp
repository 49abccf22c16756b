#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Lib/uStrUtils.h"
#include "control/uReadAloud.h"
#include "llm/uOllamaPrompts.h"
#include "llm/uOllamaThreads.h"
#include "platform/linux/LinuxHttpClient.h"
#include "settings/uSetup.h"
#include "speech/uSpSpeechLib.h"
#include "speech/uSpeech.h"
#include "tests/control/RecordingView.h"
#include "tests/fakes/FakeServices.h"
#include "tests/fakes/ModuleState.h"
#include "tests/fakes/OllamaStandIn.h"
#include "tests/fakes/TempFolder.h"

// Reading aloud with translation: the controller over a recording view, the
// real folder watch (signalled by the test), the real HTTP client and the
// stand-in server, whose translation is the text in capitals between
// brackets.

namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::u16string>;

const std::string ChatMark = "\"messages\"";
const std::string LoadMark = "\"keep_alive\": -1";
const std::string UnloadMark = "\"keep_alive\": 0";
const std::u16string NoConnection = u"Couldn't connect to Ollama. ";

Texts Entries(const TStringListChat &list) {
  Texts entries;
  for (int i = 0; i < list.Count(); ++i)
    entries.push_back(list[static_cast<std::size_t>(i)]);
  return entries;
}

class ReadAloudTranslationTest : public ::testing::Test {
protected:
  ReadAloudTranslationTest() {
    ResetModuleState();
    Fakes.SpeechEngines.HasFirst = false;
    Fakes.SpeechEngines.Second.VoiceList = {{u"English", u"eSpeak NG English (en-US)"}};
    SapiLoadVoices();
    BuildSpeechItems();
    platform::Services.HttpClient = &Client;
    ::Setup.ChatUse = true;
    ::Setup.ChatFile = Chat.File("chat.txt");
    ::Setup.OllamaisUse = true;
    ::Setup.OllamaHost = u"127.0.0.1";
    BuildOllamaPrompts();
    std::ofstream(ToPath(::Setup.ChatFile)) << "";
    Listen(std::make_unique<TOllamaStandIn>());
  }
  ~ReadAloudTranslationTest() override {
    Controller.reset();
    AbortOllamaThreads();
    Fakes.MainThread.Close();
    EXPECT_TRUE(WaitForOllamaThreads(5s));
    SetOllamaPort(OllamaDefaultPort);
    ResetModuleState();
  }

  void Listen(std::unique_ptr<TOllamaStandIn> server) {
    Server = std::move(server);
    SetOllamaPort(Server->Port());
  }
  TOllamaStandIn &Stand() { return *Server; }
  TChatTranslation &Translation() { return Controller->Translation(); }
  Texts &Spoken() { return Fakes.SpeechEngines.Second.Spoken; }

  void Start() {
    Controller->sbStartClick();
    ASSERT_TRUE(Controller->Reading()) << Utf16ToUtf8(View.Memo1);
    Spoken().clear(); // the greeting
  }
  void Stop() {
    Controller->sbStartClick();
    ASSERT_FALSE(Controller->Reading());
  }
  // Appends a line to the chat log and lets the watch's check run.
  void Write(const std::string &line) {
    std::ofstream(ToPath(::Setup.ChatFile), std::ios::app) << line << "\n";
    const auto before = Fakes.MainThread.HandOvers();
    Fakes.ChangeNotifier.Signal();
    ASSERT_TRUE(Fakes.MainThread.PumpUntil([&] { return Fakes.MainThread.HandOvers() > before; }));
  }
  bool PumpUntil(const std::function<bool()> &done) {
    return Fakes.MainThread.PumpUntil(done, 10s);
  }
  bool PumpUntilSpoken(std::size_t count) {
    return PumpUntil([&] { return Spoken().size() >= count; });
  }
  bool PumpUntilAsked(std::size_t count) {
    return PumpUntil([&] { return Server->RequestCount() >= count; });
  }
  std::size_t Asked(const std::string &mark) const {
    std::size_t count = 0;
    for (const auto &request : Server->Requests())
      count += request.Body.find(mark) != std::string::npos ? 1 : 0;
    return count;
  }

  FakeServices Fakes;
  platform::linux_impl::TLinuxHttpClient Client;
  TempFolder Chat;
  std::unique_ptr<TOllamaStandIn> Server;
  RecordingView View;
  std::unique_ptr<TReadAloud> Controller = std::make_unique<TReadAloud>(View);
};

TEST_F(ReadAloudTranslationTest, ChatIsShownThenItsTranslationIsShownAndSpoken) {
  Start();
  Write("hello there");
  EXPECT_EQ(View.Memo1, u"hello there"); // shown at once, not spoken
  ASSERT_TRUE(PumpUntilSpoken(1));
  Write("good night");
  ASSERT_TRUE(PumpUntilSpoken(2));
  EXPECT_EQ(Spoken(), (Texts{u"[HELLO THERE]", u"[GOOD NIGHT]"}));
  EXPECT_EQ(View.MemoT, Spoken());
  EXPECT_EQ(View.Memo1, u"good night");
  EXPECT_TRUE(View.ErrorBoxes.empty());
  // The second question went with the first pair as its history.
  const auto chat = Server->Requests().back();
  EXPECT_NE(chat.Body.find("\"content\": \"hello there\""), std::string::npos) << chat.Body;
  EXPECT_NE(chat.Body.find("\"content\": \"[HELLO THERE]\""), std::string::npos) << chat.Body;
}

TEST_F(ReadAloudTranslationTest, HistoryKeepsTheLastSixPairs) {
  Start();
  for (int i = 1; i <= 7; ++i) {
    Translation().Queue(u"line " + IntToStr(i));
    ASSERT_TRUE(PumpUntilSpoken(static_cast<std::size_t>(i)));
  }
  Translation().Queue(u"waiting");
  EXPECT_EQ(Entries(Translation().Answers()),
            (Texts{u"[LINE 2]", u"[LINE 3]", u"[LINE 4]", u"[LINE 5]", u"[LINE 6]", u"[LINE 7]"}));
  EXPECT_EQ(Entries(Translation().Questions()),
            (Texts{u"line 2", u"line 3", u"line 4", u"line 5", u"line 6", u"line 7", u"waiting"}));
  EXPECT_EQ(View.MemoT.size(), 7u);
}

TEST_F(ReadAloudTranslationTest, TypedLineIsSentAsAPromptAndItsAnswerSpoken) {
  Controller->Memo1KeyUp(u"study(cat=kitty)"); // while stopped, too
  ASSERT_TRUE(PumpUntilSpoken(1));
  // The confirmation took the command's place in the prompt.
  EXPECT_EQ(Spoken(), Texts{u"[I STUDYED KITTY AS KITTY.]"});
  EXPECT_EQ(View.MemoT, Spoken());
  EXPECT_NE(Server->Requests().at(0).Body.find("into English."), std::string::npos);
  // One-off prompts leave no history.
  EXPECT_EQ(Translation().Answers().Count(), 0);
}

// With translation off no worker starts: no model is loaded, and with no
// server at all no error box appears.
TEST_F(ReadAloudTranslationTest, TranslationOffAsksNoServer) {
  ::Setup.OllamaisUse = false;
  Start();
  Write("hello there");
  EXPECT_EQ(Spoken(), Texts{u"hello there"});
  Controller->Memo1KeyUp(u"typed");
  EXPECT_EQ(Spoken().back(), u"typed");
  Stop();
  Fakes.MainThread.PumpFor(20ms);
  EXPECT_EQ(Server->RequestCount(), 0u);
  Server.reset();
  TClosedPort closed;
  SetOllamaPort(closed.Port());
  Start();
  Fakes.MainThread.PumpFor(100ms);
  Stop();
  EXPECT_TRUE(View.ErrorBoxes.empty());
  EXPECT_TRUE(View.MemoT.empty());
}

// The server goes away during a run: the first failure shows a box, the
// same failure at every later pass one line in MemoT; when the server is
// back translation goes on, and MemoT says so.
TEST_F(ReadAloudTranslationTest, ARepeatedErrorShowsOneBoxThenOneLine) {
  Start();
  Translation().Queue(u"one");
  ASSERT_TRUE(PumpUntilSpoken(1));
  const std::uint16_t port = Server->Port();
  Server.reset();
  Translation().Queue(u"two");
  ASSERT_TRUE(PumpUntil([&] { return View.MemoT.size() == 2; }));
  EXPECT_EQ(View.ErrorBoxes, Texts{NoConnection});
  EXPECT_EQ(View.MemoT.back(), u"Translation keeps failing: Couldn't connect to Ollama.");
  Fakes.MainThread.PumpFor(1200ms); // two more passes fail
  EXPECT_EQ(View.ErrorBoxes.size(), 1u);
  EXPECT_EQ(View.MemoT.size(), 2u);

  Listen(std::make_unique<TOllamaStandIn>(port));
  ASSERT_TRUE(PumpUntilSpoken(2));
  EXPECT_EQ(View.MemoT, (Texts{u"[ONE]", u"Translation keeps failing: Couldn't connect to Ollama.",
                               u"Translation works again.", u"[TWO]"}));
}

// A model that could not be loaded at Start is tried again with the next
// chat text, so translation resumes once the server is there.
TEST_F(ReadAloudTranslationTest, AFailedLoadIsTriedAgainWithTheNextText) {
  const std::uint16_t port = Server->Port();
  Server.reset();
  Start();
  ASSERT_TRUE(PumpUntil([&] { return !Translation().ChatQueueRunning(); }));
  EXPECT_EQ(View.ErrorBoxes, Texts{NoConnection});
  Translation().Queue(u"one");
  ASSERT_TRUE(PumpUntil([&] { return !View.MemoT.empty(); }));
  EXPECT_EQ(View.ErrorBoxes, Texts{NoConnection});

  Listen(std::make_unique<TOllamaStandIn>(port));
  ASSERT_TRUE(PumpUntil([&] { return !Translation().ChatQueueRunning(); }));
  Translation().Queue(u"two");
  ASSERT_TRUE(PumpUntilSpoken(2));
  EXPECT_EQ(Spoken(), (Texts{u"[ONE]", u"[TWO]"}));
}

// While no answer comes the waiting texts are bounded: the oldest go
// untranslated (but not the one under way), which MemoT says once; the
// answers still pair with their questions.
TEST_F(ReadAloudTranslationTest, WaitingTextsAreBoundedAndTheDropIsSaid) {
  Server->HangWhen(ChatMark);
  Start();
  const int count = TChatTranslation::MaxWaitingTexts + 5;
  for (int i = 0; i < count; ++i)
    Translation().Queue(u"text " + IntToStr(i));
  ASSERT_TRUE(PumpUntilAsked(2)); // the load, then "text 0"
  EXPECT_EQ(Translation().Questions().Count(), TChatTranslation::MaxWaitingTexts);
  EXPECT_EQ(Translation().Questions()[0], u"text 0");
  EXPECT_EQ(Translation().Questions()[1], u"text 6");
  EXPECT_EQ(View.MemoT,
            Texts{u"Translation is behind: older chat texts are dropped untranslated."});
  Server->Release();
  ASSERT_TRUE(PumpUntilSpoken(3));
  EXPECT_EQ(Spoken(), (Texts{u"[TEXT 0]", u"[TEXT 6]", u"[TEXT 7]"}));
}

// Stop asks the worker to end without waiting for it: the request under way
// is answered, shown and spoken after Stop, then the model unloaded.
TEST_F(ReadAloudTranslationTest, StopLetsTheRequestUnderWayAnswer) {
  Server->HangWhen(ChatMark);
  Start();
  Translation().Queue(u"hello");
  ASSERT_TRUE(PumpUntilAsked(2));
  Stop();
  EXPECT_TRUE(Spoken().empty());
  Server->Release();
  ASSERT_TRUE(PumpUntil([&] { return Asked(UnloadMark) == 1; }));
  EXPECT_EQ(Spoken(), Texts{u"[HELLO]"});
  EXPECT_EQ(View.MemoT, Texts{u"[HELLO]"});
}

// An answer of a run stopped before the last Start belongs to a question
// that Start cleared: it is dropped, not paired with the new questions.
TEST_F(ReadAloudTranslationTest, AnswerOfAnEarlierRunIsDropped) {
  Server->HangWhen("\"old\"");
  Server->HangWhen("\"new\"");
  Start();
  Translation().Queue(u"old");
  ASSERT_TRUE(PumpUntilAsked(2));
  Stop();
  Start();
  Translation().Queue(u"new");
  ASSERT_TRUE(PumpUntilAsked(4)); // the new run's load and "new"
  Server->Release("\"old\"");
  ASSERT_TRUE(PumpUntil([&] { return Asked(UnloadMark) == 1; })); // the old run ended
  EXPECT_TRUE(View.MemoT.empty());
  EXPECT_TRUE(Spoken().empty());
  EXPECT_EQ(Translation().Answers().Count(), 0);
  Server->Release();
  ASSERT_TRUE(PumpUntilSpoken(1));
  EXPECT_EQ(Spoken(), Texts{u"[NEW]"});
  EXPECT_EQ(Entries(Translation().Answers()), Texts{u"[NEW]"});
}

// After the window closed nothing a worker hands over is shown or spoken,
// whether the controller is still there or already gone.
TEST_F(ReadAloudTranslationTest, NothingArrivesAfterTheWindowClosed) {
  Server->HangWhen(ChatMark);
  Server->HangWhen("typed");
  Start();
  Translation().Queue(u"hello");
  Controller->Memo1KeyUp(u"typed");
  ASSERT_TRUE(PumpUntilAsked(3));
  Controller->FormDestroy();
  Server->Release();
  ASSERT_TRUE(PumpUntil([&] { return Asked(UnloadMark) == 1; }));

  Server->HangWhen("typed");
  Controller = std::make_unique<TReadAloud>(View);
  Controller->Memo1KeyUp(u"typed again");
  ASSERT_TRUE(PumpUntilAsked(5));
  Controller.reset();
  Server->Release();
  Fakes.MainThread.PumpFor(100ms);
  EXPECT_TRUE(View.MemoT.empty());
  EXPECT_TRUE(Spoken().empty());
  EXPECT_TRUE(View.ErrorBoxes.empty());
}

} // namespace
