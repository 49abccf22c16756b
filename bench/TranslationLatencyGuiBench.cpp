// Translation's latency with the stand-in server answering at once: the
// real main window (offscreen) reading a chat log with translation on, the
// real inotify watch, the Qt event loop serving the workers, the real HTTP
// client; the speech engine only notes the time.
//
// - line_to_request: from the write of a chat line to the log until the
//   server receives the chat request that carries it. "wake": the worker is
//   woken when the text is queued; "poll": it finds the text at its next
//   pass, up to 500 ms later. Both in one run, lines alternating (five
//   woken lines, then one polled); a polled line is written after a random
//   pause of up to 500 ms, so it meets the worker anywhere in its pause.
// - answer_to_speech: from the server having sent the answer until the
//   speech engine is handed the translation (client, hand-over, MemoT).
// p50, p99 and max in milliseconds.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "Lib/uStrUtils.h"
#include "app/uFrmMain.h"
#include "app/uQtMainThread.h"
#include "bench/common/TimingEngine.h"
#include "llm/uOllamaThreads.h"
#include "platform/MainThread.h"
#include "platform/linux/LinuxChangeNotification.h"
#include "platform/linux/LinuxHttpClient.h"
#include "tests/app/AppTestEnvironment.h"
#include "tests/fakes/OllamaStandIn.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WokenLines = 500;
constexpr int PolledLines = 100;
constexpr auto LineTimeout = std::chrono::seconds(3);

// When the server received each chat request and sent each answer.
class TServerTimes {
public:
  void Received() { Note(FReceived); }
  void Answered() { Note(FAnswered); }
  std::optional<Clock::time_point> WaitReceived(std::size_t index, Clock::time_point deadline) {
    return WaitFor(FReceived, index, deadline);
  }
  std::optional<Clock::time_point> WaitAnswered(std::size_t index, Clock::time_point deadline) {
    return WaitFor(FAnswered, index, deadline);
  }
  std::size_t ReceivedCount() {
    std::lock_guard lock(FMutex);
    return FReceived.size();
  }

private:
  void Note(std::vector<Clock::time_point> &times) {
    const auto now = Clock::now();
    {
      std::lock_guard lock(FMutex);
      times.push_back(now);
    }
    FChanged.notify_all();
  }
  std::optional<Clock::time_point> WaitFor(const std::vector<Clock::time_point> &times,
                                           std::size_t index, Clock::time_point deadline) {
    std::unique_lock lock(FMutex);
    if (!FChanged.wait_until(lock, deadline, [&] { return times.size() > index; }))
      return std::nullopt;
    return times[index];
  }

  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<Clock::time_point> FReceived, FAnswered;
};

struct TRun {
  std::vector<double> Woken, Polled, Speech; // milliseconds
  int Missed = 0;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(benchmark::State &state, std::vector<double> values, const std::string &prefix) {
  if (values.empty())
    return;
  std::sort(values.begin(), values.end());
  state.counters[prefix + "_p50_ms"] = values[values.size() / 2];
  state.counters[prefix + "_p99_ms"] = values[values.size() * 99 / 100];
  state.counters[prefix + "_max_ms"] = values.back();
}

// The writer: one line at a time, each once the last was spoken.
void WriteLines(int fd, TFrmMain &window, TServerTimes &server, TTimingEngine &engine, TRun &run) {
  std::mt19937 random(20261211);
  // A polled line may meet the worker anywhere in its pause; a woken one
  // always finds it asleep, whatever the pause before it.
  std::uniform_int_distribution<int> pollPause(0, 500), wakePause(5, 25);
  std::size_t requests = server.ReceivedCount();
  std::size_t spoken = engine.Count();
  for (int n = 0; n < WokenLines + PolledLines; ++n) {
    const bool wake = n % 6 != 5;
    platform::MainThread()->RunAndWait(
        [&] { window.ReadAloud().Translation().SetWakeChatQueue(wake); });
    std::this_thread::sleep_for(
        std::chrono::milliseconds(wake ? wakePause(random) : pollPause(random)));
    const std::string line = "[2026/12/11 10:00] Bob: hi all, line " + std::to_string(n) + "\n";
    const auto start = Clock::now();
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      return;
    const auto deadline = start + LineTimeout;
    const auto received = server.WaitReceived(requests, deadline);
    const auto answered = server.WaitAnswered(requests, deadline);
    const auto said = engine.WaitFor(spoken, deadline);
    if (!received || !answered || !said) {
      ++run.Missed;
      break; // out of step: the figures so far stand
    }
    (wake ? run.Woken : run.Polled).push_back(Ms(*received - start));
    run.Speech.push_back(Ms(*said - *answered));
    ++requests;
    ++spoken;
  }
}

void BM_TranslationLatency(benchmark::State &state) {
  AppTestEnvironment env;
  platform::linux_impl::TLinuxChangeNotifier notifier;
  platform::linux_impl::TLinuxHttpClient http;
  TQtMainThread mainThread;
  TTimingEngines engines;
  platform::Services.ChangeNotifier = &notifier;
  platform::Services.HttpClient = &http;
  platform::Services.MainThread = mainThread.Queue();
  platform::Services.SpeechEngines = &engines;
  SapiLoadVoices();
  BuildSpeechItems();
  TOllamaStandIn standIn;
  TServerTimes server;
  standIn.SetOnRequest([&](const TOllamaStandIn::TRequest &request) {
    if (request.Path == "/api/chat")
      server.Received();
  });
  standIn.SetOnAnswered([&](const TOllamaStandIn::TRequest &request) {
    if (request.Path == "/api/chat")
      server.Answered();
  });
  SetOllamaPort(standIn.Port());

  const auto chat = env.Folder.Path() / "chat.txt";
  const int fd = open(chat.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  TRun run;
  {
    TFrmMain window;
    TIdSetup wanted = Setup;
    wanted.ChatUse = true;
    wanted.ChatFile = FromPath(chat);
    wanted.OllamaisUse = true;
    wanted.OllamaHost = u"127.0.0.1";
    Setup = wanted;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
      state.SkipWithError("the window was not shown");
    auto *start = window.findChild<QToolButton *>(QStringLiteral("sbStart"));
    start->click();
    // The model is loaded before the first line.
    const bool reading = start->text() == QStringLiteral("Stop") &&
                         QTest::qWaitFor([&] { return standIn.RequestCount() >= 1; }, 5000);
    for (auto _ : state) {
      if (!reading || fd < 0)
        break;
      QEventLoop loop;
      std::thread writer([&] {
        WriteLines(fd, window, server, engines.Engine, run);
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
      });
      loop.exec();
      writer.join();
    }
    if (reading)
      start->click();
    if (!reading)
      state.SkipWithError("reading did not start");
  }
  if (!QTest::qWaitFor([] { return WaitForOllamaThreads(std::chrono::milliseconds(0)); }, 5000))
    state.SkipWithError("the chat queue did not end");
  if (fd >= 0)
    close(fd);
  std::fprintf(stderr, "last text spoken: %s\n", Utf16ToUtf8(engines.Engine.Last()).c_str());
  Report(state, run.Woken, "line_to_request_wake");
  Report(state, run.Polled, "line_to_request_poll");
  Report(state, run.Speech, "answer_to_speech");
  state.counters["lines"] = static_cast<double>(run.Woken.size() + run.Polled.size());
  state.counters["missed"] = run.Missed;
  SetOllamaPort(OllamaDefaultPort);
}

BENCHMARK(BM_TranslationLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
