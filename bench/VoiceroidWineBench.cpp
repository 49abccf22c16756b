// What the VOICEROID+ devices cost the main thread when the programs run
// under Wine: one speak operation of each variant against the stand-ins
// (how long it blocks, how much of that is the fixed waits and how many
// exchanges with the helper it makes), one exchange, and the helper's first
// answer with Wine's server already running (the reading program is up) and
// with no Wine process running at all. Reports milliseconds.

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Lib/uStrUtils.h"
#include "platform/linux/LinuxAppInfo.h"
#include "platform/linux/LinuxWindows.h"
#include "speech/uSpVOICEROIDEx.h"
#include "speech/uSpVOICEROIDPlus.h"
#include "tests/fakes/FakeLocale.h"
#include "tests/fakes/PumpedMainThread.h"
#include "tests/fakes/ScopedServices.h"
#include "tests/fakes/TempFolder.h"
#include "tests/wine/WineTestEnvironment.h"

namespace {

namespace lx = platform::linux_impl;
using platform::TWindowHandle;
using platform::TWindowMessage;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration time) { return std::chrono::duration<double, std::milli>(time).count(); }

// The window service, counting the calls that go to the helper.
class TCountingWindows final : public platform::IWindows {
public:
  explicit TCountingWindows(platform::IWindows &inner) : FInner(inner) {}
  std::optional<TWindowHandle> FindWindow(const std::u16string &c,
                                          const std::u16string &t) override {
    return ++Calls, FInner.FindWindow(c, t);
  }
  std::optional<TWindowHandle> FindChild(TWindowHandle p, std::optional<TWindowHandle> a,
                                         const std::u16string &c) override {
    return ++Calls, FInner.FindChild(p, a, c);
  }
  std::optional<TWindowHandle> FirstChild(TWindowHandle w) override {
    return ++Calls, FInner.FirstChild(w);
  }
  std::optional<TWindowHandle> NextSibling(TWindowHandle w) override {
    return ++Calls, FInner.NextSibling(w);
  }
  std::optional<platform::TWindowRect> WindowRect(TWindowHandle w) override {
    return ++Calls, FInner.WindowRect(w);
  }
  bool Post(TWindowHandle w, TWindowMessage m, std::int64_t wp, std::int64_t lp) override {
    return ++Calls, FInner.Post(w, m, wp, lp);
  }
  std::u16string ClipboardText() override { return ++Calls, FInner.ClipboardText(); }
  void SetClipboardText(const std::u16string &text) override {
    ++Calls;
    FInner.SetClipboardText(text);
  }
  int Calls = 0;

private:
  platform::IWindows &FInner;
};

// Wine, the stand-ins of both variants and the services, made once.
struct TWineBench {
  TWineBench() {
    if (!Wine.Available())
      return;
    ExStandIn = Wine.StandIn("StandInVoiceroidEx", "VOICEROID.exe");
    PlusStandIn = Wine.StandIn("StandInVoiceroidPlus", "VOICEROID.exe");
    Wine.Launch(ExStandIn, {"--caption", "VOICEROID＋ 琴葉茜"});
    Wine.Launch(PlusStandIn, {});
    Wine.Recorded(ExStandIn, 1);
    Wine.Recorded(PlusStandIn, 1);
  }
  TWineTestEnvironment Wine;
  std::filesystem::path ExStandIn, PlusStandIn;
};

TWineBench &Bench() {
  static TWineBench bench;
  return bench;
}

// One helper with the services around it for the time of one benchmark.
struct TSession {
  TSession() : Helper(Bench().Wine.HelperSetup()), Windows(&Helper), Counting(Windows) {}
  lx::TWineHelper Helper;
  lx::TLinuxWindows Windows;
  TCountingWindows Counting;
  TempFolder Folder;
  lx::TLinuxAppInfo AppInfo{FromPath(Folder.Path()), Folder.File("config"), Folder.File("home")};
  FakeLocale Locale{0x0411, 932};
  std::shared_ptr<PumpedMainThread> MainThreadQueue = std::make_shared<PumpedMainThread>();
  PumpedMainThread &MainThread = *MainThreadQueue;
  ScopedServices Scope{[this] {
    platform::TServices s;
    s.Windows = &Counting;
    s.AppInfo = &AppInfo;
    s.Locale = &Locale;
    s.MainThread = MainThreadQueue;
    return s;
  }()};
};

void Report(benchmark::State &state, std::vector<double> &times, const char *name) {
  std::sort(times.begin(), times.end());
  state.counters[std::string(name) + "_median_ms"] = times[times.size() / 2];
  state.counters[std::string(name) + "_max_ms"] = times.back();
}

template <typename TSpeak>
void SpeakBench(benchmark::State &state, TSpeak speak, double fixedWaitsMs) {
  if (!Bench().Wine.Available()) {
    state.SkipWithError(Bench().Wine.Reason().c_str());
    return;
  }
  TSession session;
  session.Windows.FindWindow(u"", u""); // the helper is up before timing
  std::vector<double> times;
  int calls = 0;
  for (auto _ : state) {
    session.Counting.Calls = 0;
    const auto start = Clock::now();
    const std::u16string result = speak();
    times.push_back(Ms(Clock::now() - start));
    calls = session.Counting.Calls;
    if (result != u"こんにちは")
      state.SkipWithError("the stand-in was not driven");
  }
  Report(state, times, "blocks");
  state.counters["fixed_waits_ms"] = fixedWaitsMs;
  state.counters["exchanges"] = calls;
}

void BM_SpeakSecondVariant(benchmark::State &state) {
  SpeakBench(
      state, [] { return VoiceroidExSpeakLine(1, u"こんにちは"); }, 400);
}
BENCHMARK(BM_SpeakSecondVariant)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_SpeakFirstVariant(benchmark::State &state) {
  SpeakBench(
      state, [] { return VoiceroidPlusSpeakLine(0, u"こんにちは"); }, 600);
}
BENCHMARK(BM_SpeakFirstVariant)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_OneExchange(benchmark::State &state) {
  if (!Bench().Wine.Available()) {
    state.SkipWithError(Bench().Wine.Reason().c_str());
    return;
  }
  TSession session;
  session.Windows.FindWindow(u"", u"");
  for (auto _ : state)
    benchmark::DoNotOptimize(FindVoiceroidExWindow(1));
}
BENCHMARK(BM_OneExchange)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The first answer of a new helper: what the first use of a reading-program
// device costs when Wine already runs, and when it must start its server.
void BM_HelperFirstAnswer(benchmark::State &state) {
  if (!Bench().Wine.Available()) {
    state.SkipWithError(Bench().Wine.Reason().c_str());
    return;
  }
  const bool wineRunning = state.range(0) != 0;
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    if (!wineRunning)
      Bench().Wine.StopWine();
    state.ResumeTiming();
    const auto start = Clock::now();
    {
      TSession session;
      benchmark::DoNotOptimize(session.Windows.FindWindow(u"", u""));
      times.push_back(Ms(Clock::now() - start));
      state.PauseTiming();
    }
    if (!wineRunning)
      Bench().Wine.StartWine();
    state.ResumeTiming();
  }
  Report(state, times, "first_answer");
}
BENCHMARK(BM_HelperFirstAnswer)->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
