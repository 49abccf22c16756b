// One chat request to the stand-in server answering at once, through the
// real HTTP client: with one request object kept for every request (the
// chat-queue worker, its connection reused), and with a new object for each
// (a one-off generation, a new connection each time), in the same run.

#include <benchmark/benchmark.h>

#include "llm/uOllama.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxHttpClient.h"
#include "tests/fakes/OllamaStandIn.h"
#include "tests/fakes/ScopedServices.h"

namespace {

struct TServer {
  TServer() {
    platform::TServices services;
    services.HttpClient = &Client;
    Services = std::make_unique<ScopedServices>(services);
    SetOllamaPort(StandIn.Port());
    History.SetText(u"A line of chat that waits for its translation.\n");
  }

  TOllamaAnswer Send(TOllamaRequest &request) {
    return SendChat(request, u"127.0.0.1", u"gemma2:2b", u"You are a good translator.", u"###",
                    History, 2048);
  }

  TOllamaStandIn StandIn;
  platform::linux_impl::TLinuxHttpClient Client;
  std::unique_ptr<ScopedServices> Services;
  TStringListChat History;
};

void BM_SendChatKeptRequest(benchmark::State &state) {
  TServer server;
  TOllamaRequest request;
  PreparePostRequest(request);
  for (auto _ : state)
    if (server.Send(request).Code != OllamaSuccess)
      state.SkipWithError("no answer");
}

void BM_SendChatNewRequest(benchmark::State &state) {
  TServer server;
  for (auto _ : state) {
    TOllamaRequest request;
    PreparePostRequest(request);
    if (server.Send(request).Code != OllamaSuccess)
      state.SkipWithError("no answer");
  }
}

} // namespace

BENCHMARK(BM_SendChatKeptRequest)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendChatNewRequest)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
