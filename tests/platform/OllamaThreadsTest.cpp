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

  TOllamaStandIn FServer;
  platform::linux_impl::TLinuxHttpClient FClient;
  std::shared_ptr<PumpedMainThread> FMainThread = std::make_shared<PumpedMainThread>();
  ScopedServices FServices{Services()};
  Events FEvents;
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
    TOllamaStandIn server;
    SetOllamaPort(server.Port());
    c.Server(server);
    FEvents.clear();
    Finish(TOllamaThreadModelList::Create(Host, OnList(), OnError()));
    EXPECT_EQ(FEvents, c.Expected);
    EXPECT_EQ(server.RequestCount(), c.Requests);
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

} // namespace
