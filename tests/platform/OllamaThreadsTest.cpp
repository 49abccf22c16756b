#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Lib/uStrUtils.h"
#include "llm/uOllamaThreads.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxHttpClient.h"
#include "tests/fakes/OllamaStandIn.h"
#include "tests/fakes/PumpedMainThread.h"
#include "tests/fakes/ScopedServices.h"

// The language-model workers against the stand-in server, through the real
// HTTP client; the test thread is their main thread and serves their
// reports when it pumps.

namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::string>;

const std::u16string Host = u"127.0.0.1";
const std::u16string Model = u"gemma2:2b";
const std::u16string PromptTest = u"Please translate the following \"###\" into English.";
// What the bodies hold: the load's keep-alive, and every chat request.
const std::string LoadMark = "\"keep_alive\": -1";
const std::string ChatMark = "\"messages\"";

class OllamaThreadsTest : public ::testing::Test {
protected:
  OllamaThreadsTest() { SetOllamaPort(FServer.Port()); }
  ~OllamaThreadsTest() override {
    // A run a test left going must not outlive the queue it reports to.
    AbortOllamaThreads();
    FMainThread->Close();
    EXPECT_TRUE(WaitForOllamaThreads(5s));
    SetOllamaPort(OllamaDefaultPort);
  }

  platform::TServices Services() {
    platform::TServices services;
    services.HttpClient = &FClient;
    services.MainThread = FMainThread;
    return services;
  }

  // A run against a stand-in of its own, set up by misbehave: the run
  // start makes is served until it ends, its events are in FEvents; returns
  // how many requests the stand-in saw.
  std::size_t RunAgainst(const std::function<void(TOllamaStandIn &)> &misbehave,
                         const std::function<std::shared_ptr<TOllamaThread>()> &start) {
    TOllamaStandIn server;
    SetOllamaPort(server.Port());
    misbehave(server);
    FEvents.clear();
    FStarts = 0;
    Finish(start());
    return server.RequestCount();
  }

  // Serves the run's reports until it has ended.
  void Finish(const std::shared_ptr<TOllamaThread> &thread) {
    ASSERT_TRUE(FMainThread->PumpUntil([&] { return thread->Finished(); }, 10s));
  }

  // Callbacks that note what they were given, in order.
  TOllamaThreadModelListEnd OnList() {
    return [this](const std::vector<std::u16string> &names) {
      std::string event = "list";
      for (const auto &name : names)
        event += " " + Utf16ToUtf8(name);
      FEvents.push_back(event);
    };
  }
  TOllamaThreadError OnError() {
    return [this](const std::u16string &text) { FEvents.push_back("error " + Utf16ToUtf8(text)); };
  }

  TOllamaThreadEnd OnEnd() {
    return [this](const std::u16string &text, std::int32_t count) {
      FEvents.push_back("answer " + Utf16ToUtf8(text) + " " + std::to_string(count));
    };
  }
  std::shared_ptr<TOllamaThreadGenerate> Generate(const std::u16string &input,
                                                  const std::u16string &model = Model) {
    return TOllamaThreadGenerate::Create(Host, model, PromptTest, input, OnEnd(), OnError(), 2048);
  }
  // A chat queue asking for the conversation FConversation holds, which the
  // test sets; the start callback takes it, so each text is sent once.
  std::shared_ptr<TOllamaThreadChatQueue> ChatQueue(const std::u16string &model = Model,
                                                    std::int32_t sleep = 1) {
    return TOllamaThreadChatQueue::Create(
        Host, model, u"You are a good translator.", u"###",
        [this](std::u16string &text) {
          ++FStarts;
          text = std::exchange(FConversation, {});
        },
        OnEnd(), OnError(), 2048, sleep);
  }
  // The paths the server was asked, in order, with "load", "unload" or
  // "chat" for what a POST was.
  std::vector<std::string> Asked(const TOllamaStandIn &server) const {
    std::vector<std::string> asked;
    for (const auto &request : server.Requests())
      asked.push_back(request.Path == "/api/chat"                                   ? "chat"
                      : request.Body.find(LoadMark) != std::string::npos            ? "load"
                      : request.Body.find("\"keep_alive\": 0") != std::string::npos ? "unload"
                                                                                    : request.Path);
    return asked;
  }
  std::vector<std::string> Asked() const { return Asked(FServer); }

  TOllamaStandIn FServer;
  platform::linux_impl::TLinuxHttpClient FClient;
  std::shared_ptr<PumpedMainThread> FMainThread = std::make_shared<PumpedMainThread>();
  ScopedServices FServices{Services()};
  Events FEvents;
  std::u16string FConversation;
  int FStarts = 0;
};

TEST_F(OllamaThreadsTest, ModelListReportsTheNamesOrOneError) {
  struct TCase {
    const char *Name;
    std::function<void(TOllamaStandIn &)> Server;
    Events Expected;
    std::size_t Requests;
  } cases[] = {
      {"answered", [](TOllamaStandIn &) {}, {"list gemma2:2b llama3.2:latest"}, 1},
      {"500 then 200",
       [](TOllamaStandIn &s) { s.FailOnce(500); },
       {"list gemma2:2b llama3.2:latest"},
       2},
      {"no models", [](TOllamaStandIn &s) { s.SetModels({}); }, {"list"}, 1},
      {"garbage",
       [](TOllamaStandIn &s) { s.AnswerWith("<html>Bad Gateway</html>"); },
       {"error Couldn't parse output."},
       1},
      {"wrong type",
       [](TOllamaStandIn &s) { s.AnswerWith(R"({"models":[{"name":7}]})"); },
       {"error Couldn't parse output."},
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RunAgainst(c.Server,
                         [&] { return TOllamaThreadModelList::Create(Host, OnList(), OnError()); }),
              c.Requests);
    EXPECT_EQ(FEvents, c.Expected);
  }
}

TEST_F(OllamaThreadsTest, ModelListWithNothingListeningReportsOnce) {
  TClosedPort closed;
  SetOllamaPort(closed.Port());
  Finish(TOllamaThreadModelList::Create(Host, OnList(), OnError()));
  EXPECT_EQ(FEvents, Events{"error Couldn't connect to Ollama. "});
}

TEST_F(OllamaThreadsTest, ARunWithoutCallbacksEndsQuietly) {
  Finish(TOllamaThreadModelList::Create(Host, {}, {}));
  TClosedPort closed;
  SetOllamaPort(closed.Port());
  Finish(TOllamaThreadModelList::Create(Host, {}, {}));
  EXPECT_EQ(FMainThread->HandOvers(), 0u);
}

// The program's end: a fetch that waits for a server that never answers
// ends at once, reporting nothing.
TEST_F(OllamaThreadsTest, AbortEndsARunThatWaitsForTheServer) {
  FServer.Hang();
  auto thread = TOllamaThreadModelList::Create(Host, OnList(), OnError());
  ASSERT_TRUE(FServer.WaitForRequests(1, 5s));
  const auto start = std::chrono::steady_clock::now();
  AbortOllamaThreads();
  thread.reset();
  EXPECT_TRUE(WaitForOllamaThreads(5s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  FMainThread->PumpFor(20ms);
  EXPECT_TRUE(FEvents.empty());
  EXPECT_EQ(FServer.RequestCount(), 1u);
}

TEST_F(OllamaThreadsTest, GenerateReportsTheAnswerOrOneError) {
  struct TCase {
    const char *Name;
    std::function<void(TOllamaStandIn &)> Server;
    std::u16string Model;
    Events Expected;
    std::size_t Requests;
  } cases[] = {
      // The stand-in translates the quoted text of the prompt; 55 is the
      // prompt's size.
      {"answered", [](TOllamaStandIn &) {}, Model, {"answer [HI THERE] 55"}, 1},
      {"500 then 200",
       [](TOllamaStandIn &s) { s.FailOnce(500); },
       Model,
       {"answer [HI THERE] 55"},
       2},
      {"unknown model: 404 twice",
       [](TOllamaStandIn &) {},
       u"no-such-model",
       {"error Couldn't connect to Ollama. "},
       2},
      {"garbage",
       [](TOllamaStandIn &s) { s.AnswerWith("this is no JSON"); },
       Model,
       {"error Couldn't parse output."},
       1},
      {"wrong type",
       [](TOllamaStandIn &s) { s.AnswerWith(R"({"response":["a"]})"); },
       Model,
       {"error Couldn't parse output."},
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RunAgainst(c.Server, [&] { return Generate(u"hi there", c.Model); }), c.Requests);
    EXPECT_EQ(FEvents, c.Expected);
  }
}

// Each answer comes when the server gives it, not in the order of asking.
TEST_F(OllamaThreadsTest, TwoGenerationsAnswerInTheServersOrder) {
  FServer.HangWhen("first");
  auto first = Generate(u"first");
  ASSERT_TRUE(FServer.WaitForRequests(1, 5s));
  auto second = Generate(u"second");
  Finish(second);
  FServer.Release();
  Finish(first);
  EXPECT_EQ(FEvents, (Events{"answer [SECOND] 53", "answer [FIRST] 52"}));
}

TEST_F(OllamaThreadsTest, ChatQueueLoadsTranslatesAndUnloads) {
  auto queue = ChatQueue();
  FConversation = u"q0\na0\nhello\rthere\n";
  ASSERT_TRUE(FMainThread->PumpUntil([&] { return !FEvents.empty(); }));
  // Nothing waits now: the passes go on without asking the server.
  const int starts = FStarts;
  ASSERT_TRUE(FMainThread->PumpUntil([&] { return FStarts > starts + 2; }));
  queue->Terminate();
  Finish(queue);
  // The question of two lines is one message; the size counts every
  // message's content, the system prompt's 26 included.
  EXPECT_EQ(FEvents, Events{"answer [HELLO\r\nTHERE] 42"});
  EXPECT_EQ(Asked(), (std::vector<std::string>{"load", "chat", "unload"}));
  const auto requests = FServer.Requests();
  EXPECT_EQ(requests.front().Body, BuildLoadRequest(Model));
  EXPECT_EQ(requests.back().Body, BuildUnloadRequest(Model));
}

TEST_F(OllamaThreadsTest, ChatQueueWithNothingToTranslateOnlyLoadsAndUnloads) {
  auto queue = ChatQueue();
  ASSERT_TRUE(FMainThread->PumpUntil([&] { return FStarts >= 3; }));
  queue->Terminate();
  Finish(queue);
  EXPECT_TRUE(FEvents.empty());
  EXPECT_EQ(Asked(), (std::vector<std::string>{"load", "unload"}));
}

// A failed load is reported once and ends the run: no pass, no unload.
TEST_F(OllamaThreadsTest, ChatQueueEndsWhenTheLoadFails) {
  struct TCase {
    const char *Name;
    std::function<void(TOllamaStandIn &)> Server;
    std::u16string Model;
    std::string Error;
    std::size_t Requests;
  } cases[] = {
      {"unknown model: 404 twice", [](TOllamaStandIn &) {}, u"no-such-model",
       "Couldn't connect to Ollama. ", 2},
      {"garbage", [](TOllamaStandIn &s) { s.AnswerWith("<html></html>"); }, Model,
       "Couldn't parse output.", 1},
      {"wrong type", [](TOllamaStandIn &s) { s.AnswerWith(R"({"done":"yes"})"); }, Model,
       "Couldn't parse output.", 1},
      {"answered without loading", [](TOllamaStandIn &s) { s.AnswerWith(R"({"done":false})"); },
       Model, "Ollama Error", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RunAgainst(c.Server, [&] { return ChatQueue(c.Model); }), c.Requests);
    EXPECT_EQ(FEvents, Events{"error " + c.Error});
    EXPECT_EQ(FStarts, 0);
  }
  TClosedPort closed;
  SetOllamaPort(closed.Port());
  FEvents.clear();
  Finish(ChatQueue());
  EXPECT_EQ(FEvents, Events{"error Couldn't connect to Ollama. "});
}

// A failed pass is reported and the question asked again at the next one;
// an empty answer is an answer.
TEST_F(OllamaThreadsTest, ChatQueueGoesOnAfterAFailedPass) {
  auto queue = ChatQueue();
  ASSERT_TRUE(FMainThread->PumpUntil([&] { return FStarts > 0; }));
  FServer.AnswerWith("this is no JSON");
  FConversation = u"hello\n";
  ASSERT_TRUE(FMainThread->PumpUntil([&] { return !FEvents.empty(); }));
  FServer.AnswerWith(R"({"message":{"role":"assistant","content":""},"done":true})");
  FConversation = u"hello\n";
  ASSERT_TRUE(FMainThread->PumpUntil([&] { return FEvents.size() == 2; }));
  FServer.AnswerNormally();
  FConversation = u"hello\n";
  ASSERT_TRUE(FMainThread->PumpUntil([&] { return FEvents.size() == 3; }));
  queue->Terminate();
  Finish(queue);
  EXPECT_EQ(FEvents, (Events{"error Couldn't parse output.", "answer  0", "answer [HELLO] 31"}));
}

// Terminate asks the run to end; what is under way is completed first.
TEST_F(OllamaThreadsTest, ChatQueueTerminatedDuringARequest) {
  struct TCase {
    const char *Name;
    std::string Held;
    Events Expected;
    std::vector<std::string> Asked;
  } cases[] = {
      // The load completes; no pass follows, but the model is unloaded.
      {"during the load", LoadMark, {}, {"load", "unload"}},
      // The answer is still handed over, then the model unloaded.
      {"during a chat request", ChatMark, {"answer [HELLO] 31"}, {"load", "chat", "unload"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TOllamaStandIn server;
    SetOllamaPort(server.Port());
    server.HangWhen(c.Held);
    FEvents.clear();
    FStarts = 0;
    FConversation = u"hello\n";
    auto queue = ChatQueue(Model, 60000);
    ASSERT_TRUE(
        FMainThread->PumpUntil([&] { return server.Requests().size() == c.Asked.size() - 1; }));
    queue->Terminate();
    server.Release();
    Finish(queue);
    EXPECT_EQ(FEvents, c.Expected);
    EXPECT_EQ(Asked(server), c.Asked);
  }
}

} // namespace
