#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Lib/uStrUtils.h"
#include "llm/uOllama.h"
#include "llm/uOllamaJson.h"

namespace {

std::string Fixture(const std::string &name) {
  std::ifstream file(std::string(MURMELO_TEST_DATA_DIR) + "/ollama/" + name);
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::string text = bytes.str();
  // The files end with a line break, as every text file of the project.
  if (!text.empty() && text.back() == '\n')
    text.pop_back();
  return text;
}

std::int32_t FixedSeed() { return 42; }

class OllamaJson : public ::testing::Test {
protected:
  void SetUp() override { SetOllamaSeedSource(&FixedSeed); }
  void TearDown() override { SetOllamaSeedSource(nullptr); }
};

} // namespace

TEST_F(OllamaJson, RequestBodiesAreWrittenAsTheServerReadsThem) {
  EXPECT_EQ(BuildGenerateRequest(
                u"gemma2:2b", u"Please translate the following \"こんにちは\" into English.", 2048),
            Fixture("request-generate.json"));
  EXPECT_EQ(BuildLoadRequest(u"gemma2:2b"), Fixture("request-load.json"));
  EXPECT_EQ(BuildUnloadRequest(u"gemma2:2b"), Fixture("request-unload.json"));

  TStringListChat questions, answers, history;
  questions.AddEx(u"Hello\nthere");
  questions.AddEx(u"「日本語」 \"quoted\"");
  answers.AddEx(u"");
  history.SetText(BuildChatHistoryText(questions, answers));
  EXPECT_EQ(BuildChatRequest(u"gemma2:2b", u"You are a good translator.", u"###", history, 2048),
            Fixture("request-chat.json"));
}

TEST_F(OllamaJson, TheTemplateFillsEveryHistoryEntryAndRolesAlternate) {
  TStringListChat history;
  history.SetText(u"q0\na0\nq1\n");
  const auto body =
      nlohmann::json::parse(BuildChatRequest(u"m", u"sys", u"<###>", history, 1))["messages"];
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"system", "sys"}, {"user", "<q0>"}, {"assistant", "<a0>"}, {"user", "<q1>"}};
  ASSERT_EQ(body.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(body[i]["role"], expected[i].first);
    EXPECT_EQ(body[i]["content"], expected[i].second);
  }
}

TEST(OllamaSeed, EveryRequestDrawsItsOwnSeedFrom1To998) {
  std::set<std::int32_t> seeds;
  for (int i = 0; i < 200; ++i) {
    const std::int32_t seed = NewOllamaSeed();
    ASSERT_GE(seed, 1);
    ASSERT_LE(seed, 998);
    seeds.insert(seed);
  }
  EXPECT_GT(seeds.size(), 100u);
}

TEST(OllamaReplies, TheServersRepliesAreRead) {
  const TOllamaModelList list = ParseModelList(Fixture("tags.json"));
  EXPECT_EQ(list.Code, OllamaSuccess);
  EXPECT_EQ(list.Names, std::vector<std::u16string>{u"gemma2:2b"});

  const TOllamaAnswer generated = ParseGenerateResponse(Fixture("generate.json"));
  EXPECT_EQ(generated.Code, OllamaSuccess);
  EXPECT_EQ(generated.Text, u"The sky is blue because it is the color of the sky.");
  EXPECT_EQ(generated.EvalCount, 26);

  const TOllamaAnswer chat = ParseChatResponse(Fixture("chat.json"));
  EXPECT_EQ(chat.Code, OllamaSuccess);
  EXPECT_EQ(chat.Text, u"Hello! How are you today?");
  EXPECT_EQ(chat.EvalCount, 26);

  EXPECT_TRUE(ParseLoadResponse(Fixture("load.json")).Done);
  EXPECT_TRUE(ParseUnloadResponse(Fixture("unload.json")).Done);
  // The load's reply says "load", which is no unload.
  EXPECT_FALSE(ParseUnloadResponse(Fixture("load.json")).Done);
}

TEST(OllamaReplies, MissingMembersKeepEmptyValuesAndUnknownOnesAreSkipped) {
  EXPECT_EQ(ParseModelList(R"({"models":[]})").Names.size(), 0u);
  EXPECT_EQ(ParseModelList(R"({"other":1})").Code, OllamaSuccess);
  EXPECT_EQ(ParseModelList(R"({"models":[{"size":1},{"name":"b","x":[1]}]})").Names,
            (std::vector<std::u16string>{u"", u"b"}));

  const TOllamaAnswer empty = ParseChatResponse(R"({"message":{"role":"assistant"}})");
  EXPECT_EQ(empty.Code, OllamaSuccess);
  EXPECT_EQ(empty.Text, u"");
  EXPECT_EQ(empty.EvalCount, 0);
  EXPECT_EQ(ParseGenerateResponse("{}").Code, OllamaSuccess);

  const TOllamaDone noDone = ParseLoadResponse(R"({"model":"m"})");
  EXPECT_EQ(noDone.Code, OllamaSuccess);
  EXPECT_FALSE(noDone.Done);
  EXPECT_FALSE(ParseUnloadResponse(R"({"done":true})").Done);
  EXPECT_FALSE(ParseUnloadResponse(R"({"done":true,"done_reason":"Unload"})").Done);
}

TEST(OllamaReplies, ARepliesThatCannotBeReadGiveCodeMinus3) {
  const char *const unreadable[] = {
      "",
      "this is no JSON",
      R"({"response":"cut)",
      R"(["response"])",
      R"("text")",
      R"({"response":5})",
      R"({"response":null})",
      R"({"prompt_eval_count":"26"})",
      R"({"prompt_eval_count":2.5})",
      R"({"prompt_eval_count":4294967296})",
      "{\"response\":\"\xFF\"}",
  };
  for (const char *body : unreadable)
    EXPECT_EQ(ParseGenerateResponse(body).Code, OllamaUnreadable) << body;
  EXPECT_EQ(ParseChatResponse(R"({"message":"hi"})").Code, OllamaUnreadable);
  EXPECT_EQ(ParseChatResponse(R"({"message":{"content":["hi"]}})").Code, OllamaUnreadable);
  EXPECT_EQ(ParseModelList(R"({"models":{"name":"m"}})").Code, OllamaUnreadable);
  EXPECT_EQ(ParseModelList(R"({"models":["m"]})").Code, OllamaUnreadable);
  EXPECT_EQ(ParseLoadResponse(R"({"done":"true"})").Code, OllamaUnreadable);
  EXPECT_EQ(ParseUnloadResponse(R"({"done_reason":1})").Code, OllamaUnreadable);
  EXPECT_EQ(OllamaErrorText(OllamaUnreadable), u"Couldn't parse output.");
}

TEST(OllamaAddress, OnlyPrivateHostsPass) {
  const struct {
    const char16_t *Host;
    bool Private;
  } cases[] = {
      {u"192.168.1.20", true},
      {u"10.0.0.0", true},
      {u"10.255.255.255", true},
      {u"172.16.0.1", true},
      {u"172.31.255.255", true},
      {u"127.0.0.1", true},
      {u"localhost", true},
      {u"127x0y0z1", true},
      {u"172.32.0.1", false},
      {u"172.15.0.1", false},
      {u"10.0.0.256", false},
      {u"10.0.0.01", false},
      {u"LOCALHOST", false},
      {u"ollama.lan", false},
      {u"8.8.8.8", false},
      {u"192.168.1", false},
      {u"", false},
      {u" localhost", false},
      {u"localhost:11434", false},
      {u"10.0.0.1.evil.com", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsPrivateAddress(c.Host), c.Private) << Utf16ToUtf8(c.Host);
}

TEST(OllamaAddress, UrlNamesHostPortAndEndpoint) {
  EXPECT_EQ(OllamaApiUrl(u"localhost", u"tags"), u"http://localhost:11434/api/tags");
  EXPECT_EQ(OllamaApiUrl(u"192.168.1.20", u"chat"), u"http://192.168.1.20:11434/api/chat");
}
