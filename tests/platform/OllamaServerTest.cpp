#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "Lib/uStrUtils.h"
#include "llm/uOllama.h"
#include "llm/uOllamaPrompts.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxHttpClient.h"
#include "tests/fakes/OllamaStandIn.h"
#include "tests/fakes/ScopedServices.h"

// The protocol against the stand-in server, through the real HTTP client.

namespace {

using namespace std::chrono_literals;

const std::u16string Host = u"127.0.0.1";
const std::u16string Model = u"gemma2:2b";

platform::TServices WithHttp(platform::IHttpClient &client) {
  platform::TServices services;
  services.HttpClient = &client;
  return services;
}

class OllamaServerTest : public ::testing::Test {
protected:
  void SetUp() override { SetOllamaPort(FServer.Port()); }
  void TearDown() override { SetOllamaPort(OllamaDefaultPort); }

  TStringListChat History(const std::u16string &text) {
    TStringListChat history;
    history.SetText(text);
    return history;
  }

  TOllamaAnswer Chat(TOllamaRequest &request, const std::u16string &historyText = u"hello\n") {
    return SendChat(request, Host, Model, u"sys", u"###", History(historyText), 2048);
  }

  TOllamaStandIn FServer;
  platform::linux_impl::TLinuxHttpClient FClient;
  ScopedServices FServices{WithHttp(FClient)};
  TOllamaRequest FRequest;
};

} // namespace

TEST_F(OllamaServerTest, TheFourUsesOfTheServer) {
  PrepareGetRequest(FRequest, Host, u"tags");
  const TOllamaReply tags = ExecuteRequest(FRequest);
  ASSERT_EQ(tags.Code, OllamaSuccess);
  EXPECT_EQ(ParseModelList(tags.Body).Names,
            (std::vector<std::u16string>{u"gemma2:2b", u"llama3.2:latest"}));

  PreparePostRequest(FRequest);
  FRequest.Url = Utf16ToUtf8(OllamaApiUrl(Host, u"generate"));
  FRequest.Body = BuildGenerateRequest(
      Model, ApplyPromptTemplate(u"Please translate the following \"###\" into English.", u"hi"),
      2048);
  const TOllamaAnswer generated = ParseGenerateResponse(ExecuteRequest(FRequest).Body);
  EXPECT_EQ(generated.Code, OllamaSuccess);
  EXPECT_EQ(generated.Text, u"[HI]");

  const TOllamaDone loaded = LoadModel(FRequest, Host, Model);
  EXPECT_EQ(loaded.Code, OllamaSuccess);
  EXPECT_TRUE(loaded.Done);
  const TOllamaAnswer answer = Chat(FRequest, u"q0\na0\nhello\rthere\n");
  EXPECT_EQ(answer.Code, OllamaSuccess);
  EXPECT_EQ(answer.Text, u"[HELLO\r\nTHERE]");
  EXPECT_EQ(answer.EvalCount, 3 + 2 + 2 + 12);
  const TOllamaDone unloaded = UnloadModel(FRequest, Host, Model);
  EXPECT_EQ(unloaded.Code, OllamaSuccess);
  EXPECT_TRUE(unloaded.Done);

  const auto seen = FServer.Requests();
  ASSERT_EQ(seen.size(), 5u);
  const char *const paths[] = {"/api/tags", "/api/generate", "/api/generate", "/api/chat",
                               "/api/generate"};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].Path, paths[i]);
    EXPECT_EQ(seen[i].ContentType, i == 0 ? "" : "application/json");
  }
  EXPECT_EQ(seen[2].Body, BuildLoadRequest(Model));
  EXPECT_EQ(seen[4].Body, BuildUnloadRequest(Model));
}

TEST_F(OllamaServerTest, AFailureIsTriedOnceMoreAtOnce) {
  PreparePostRequest(FRequest);
  FServer.FailOnce(500);
  const TOllamaAnswer answer = Chat(FRequest);
  EXPECT_EQ(answer.Code, OllamaSuccess);
  EXPECT_EQ(answer.Text, u"[HELLO]");
  EXPECT_EQ(FServer.RequestCount(), 2u);
}

TEST_F(OllamaServerTest, AnUnknownModelFailsAfterExactlyTwoRequests) {
  PreparePostRequest(FRequest);
  const TOllamaDone loaded = LoadModel(FRequest, Host, u"no-such-model");
  EXPECT_EQ(loaded.Code, OllamaNoConnection);
  EXPECT_FALSE(loaded.Done);
  EXPECT_EQ(FServer.RequestCount(), 2u);
  EXPECT_EQ(OllamaErrorText(loaded.Code), u"Couldn't connect to Ollama. ");
}

TEST_F(OllamaServerTest, NothingListeningIsNoConnection) {
  TClosedPort closed;
  SetOllamaPort(closed.Port());
  PrepareGetRequest(FRequest, Host, u"tags");
  const TOllamaReply reply = ExecuteRequest(FRequest);
  EXPECT_EQ(reply.Code, OllamaNoConnection);
  EXPECT_EQ(reply.Body, "");
}

TEST_F(OllamaServerTest, RepliesThatAreNoAnswer) {
  PreparePostRequest(FRequest);
  FServer.AnswerWith(R"({"message":{"role":"assistant","content":""},"done":true})");
  const TOllamaAnswer empty = Chat(FRequest);
  EXPECT_EQ(empty.Code, OllamaSuccess);
  EXPECT_EQ(empty.Text, u"");

  for (const char *body : {"<html>Bad Gateway</html>", R"({"message":{"content":7},"done":1})"}) {
    FServer.AnswerWith(body);
    EXPECT_EQ(Chat(FRequest).Code, OllamaUnreadable) << body;
    EXPECT_EQ(LoadModel(FRequest, Host, Model).Code, OllamaUnreadable) << body;
  }
  PrepareGetRequest(FRequest, Host, u"tags");
  FServer.AnswerWith("garbage");
  EXPECT_EQ(ParseModelList(ExecuteRequest(FRequest).Body).Code, OllamaUnreadable);
}

TEST_F(OllamaServerTest, ALongAnswerIsReadWhole) {
  PreparePostRequest(FRequest);
  FServer.SetAnswerBytes(10 << 20);
  const TOllamaAnswer answer = Chat(FRequest);
  ASSERT_EQ(answer.Code, OllamaSuccess);
  EXPECT_EQ(answer.Text.size(), std::size_t{10 << 20});
  EXPECT_EQ(CleanResponseText(answer.Text), u"[HELLO]");
}

TEST_F(OllamaServerTest, AnAbortEndsARequestThatWaitsForTheServer) {
  FServer.Hang();
  auto abort = std::make_shared<platform::THttpAbort>();
  auto sent = std::async(std::launch::async, [&] {
    TOllamaRequest request;
    request.Abort = abort;
    PreparePostRequest(request);
    return Chat(request).Code;
  });
  ASSERT_TRUE(FServer.WaitForRequests(1, 10s));
  abort->Abort();
  ASSERT_EQ(sent.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(sent.get(), OllamaNoConnection);
  // The second attempt ends at its start.
  EXPECT_EQ(FServer.RequestCount(), 1u);
}
