#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "platform/linux/LinuxHttpClient.h"
#include "tests/fakes/OllamaStandIn.h"

namespace {

using namespace std::chrono_literals;
using platform::THttpMethod;

class HttpClientTest : public ::testing::Test {
protected:
  std::string Url(const std::string &path) const {
    return "http://127.0.0.1:" + std::to_string(FServer.Port()) + path;
  }

  TOllamaStandIn FServer;
  platform::linux_impl::TLinuxHttpClient FClient;
  std::shared_ptr<platform::THttpAbort> FAbort = std::make_shared<platform::THttpAbort>();
};

} // namespace

TEST_F(HttpClientTest, SendsTheBodyAsGivenWithItsContentTypeOnly) {
  const auto request = FClient.NewRequest(FAbort);
  const std::string body = "{\"prompt\":\"\xE3\x81\x82\"}";
  const platform::THttpReply notFound =
      request->Send(THttpMethod::Post, Url("/api/nothing"), body, "application/json");
  EXPECT_EQ(notFound.Status, 404);
  const platform::THttpReply tags = request->Send(THttpMethod::Get, Url("/api/tags"), "", "");
  EXPECT_EQ(tags.Status, 200);
  EXPECT_NE(tags.Body.find("\"models\""), std::string::npos);

  const auto seen = FServer.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Method, "POST");
  EXPECT_EQ(seen[0].ContentType, "application/json");
  EXPECT_EQ(seen[0].Body, body);
  EXPECT_EQ(seen[1].Method, "GET");
  EXPECT_EQ(seen[1].ContentType, "");
}

TEST_F(HttpClientTest, NoReplyIsAnError) {
  const auto request = FClient.NewRequest(nullptr);
  TClosedPort closed;
  EXPECT_THROW(request->Send(THttpMethod::Get,
                             "http://127.0.0.1:" + std::to_string(closed.Port()) + "/api/tags", "",
                             ""),
               platform::EHttpError);
  FServer.AnswerWith(std::string(platform::IHttpClient::MaxReplyBytes + 1, ' '));
  EXPECT_THROW(request->Send(THttpMethod::Get, Url("/api/tags"), "", ""), platform::EHttpError);
}

TEST_F(HttpClientTest, AbortEndsATransferInFlightAndEveryLaterOne) {
  FServer.Hang();
  auto sent = std::async(std::launch::async, [this] {
    const auto request = FClient.NewRequest(FAbort);
    try {
      request->Send(THttpMethod::Post, Url("/api/chat"), "{}", "application/json");
      return std::string("answered");
    } catch (const platform::EHttpError &) {
      return std::string("failed");
    }
  });
  ASSERT_TRUE(FServer.WaitForRequests(1, 10s));
  FAbort->Abort();
  // Without the abort the stand-in would hold the request until the test ends.
  ASSERT_EQ(sent.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(sent.get(), "failed");

  const auto later = FClient.NewRequest(FAbort);
  EXPECT_THROW(later->Send(THttpMethod::Get, Url("/api/tags"), "", ""), platform::EHttpError);
  EXPECT_EQ(FServer.RequestCount(), 1u);
}
