// The folder watch on the real inotify notification, the test thread serving
// as the main thread.
//
// BM_StopFolderWatch: how long StopFolderWatch takes, freeing included, for a
// watch that waits for changes (the Stop button waits for it on the main
// thread). Median, 99th percentile and worst of the iterations.
//
// BM_IdleFolderWatch/0: wake-ups per second of the process's other threads
// while a watch waits on a folder where nothing changes; /1: the same for a
// watch whose folder does not exist yet.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "Lib/uStrUtils.h"
#include "chat/uFolderWatchThread.h"
#include "platform/linux/LinuxChangeNotification.h"
#include "tests/fakes/PumpedMainThread.h"
#include "tests/fakes/ScopedServices.h"
#include "tests/fakes/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TWatchServices {
  TWatchServices() : Scope(Services()) {}
  platform::TServices Services() {
    platform::TServices services;
    services.MainThread = MainThread;
    services.ChangeNotifier = &Notifier;
    return services;
  }
  std::shared_ptr<PumpedMainThread> MainThread = std::make_shared<PumpedMainThread>();
  platform::linux_impl::TLinuxChangeNotifier Notifier;
  ScopedServices Scope;
};

void StartWatch(std::unique_ptr<TFolderWatch> &watch, const std::filesystem::path &folder) {
  StartFolderWatch(
      watch, FromPath(folder), u"chat.txt",
      [](TFolderWatch &, const std::u16string &, std::int64_t) {}, [](TFolderWatch &) {},
      [](TFolderWatch &, const std::u16string &) {});
}

// Voluntary context switches of every thread of this process but the
// calling one: how often they went to sleep, that is, woke up.
long OtherThreadsSwitches() {
  const std::string self = std::to_string(gettid());
  long total = 0;
  std::error_code ec;
  for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    if (task.path().filename() == self)
      continue;
    std::ifstream in(task.path() / "status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
        total += std::stol(line.substr(24));
  }
  return total;
}

void BM_StopFolderWatch(benchmark::State &state) {
  TempFolder folder;
  std::ofstream(folder.Path() / "chat.txt").close();
  TWatchServices services;
  std::vector<double> times;
  for (auto _ : state) {
    std::unique_ptr<TFolderWatch> watch;
    StartWatch(watch, folder.Path());
    services.MainThread->PumpFor(std::chrono::milliseconds(20)); // into its wait
    const auto start = Clock::now();
    StopFolderWatch(watch);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.SetIterationTime(ms / 1000);
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  const auto at = [&](double q) { return times[static_cast<std::size_t>(q * (times.size() - 1))]; };
  state.counters["stop_median_ms"] = at(0.5);
  state.counters["stop_p99_ms"] = at(0.99);
  state.counters["stop_max_ms"] = times.back();
}

void BM_IdleFolderWatch(benchmark::State &state) {
  TempFolder folder;
  const bool missing = state.range(0) != 0;
  const auto watched = missing ? folder.Path() / "not" / "yet" : folder.Path();
  if (!missing)
    std::ofstream(folder.Path() / "chat.txt").close();
  TWatchServices services;
  constexpr auto Time = std::chrono::seconds(3);
  for (auto _ : state) {
    std::unique_ptr<TFolderWatch> watch;
    StartWatch(watch, watched);
    services.MainThread->PumpFor(std::chrono::milliseconds(200)); // past its start
    const long before = OtherThreadsSwitches();
    std::this_thread::sleep_for(Time);
    const long wakeUps = OtherThreadsSwitches() - before;
    state.counters["wakeups_per_s"] =
        static_cast<double>(wakeUps) / std::chrono::duration<double>(Time).count();
    StopFolderWatch(watch);
  }
}

} // namespace

BENCHMARK(BM_StopFolderWatch)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleFolderWatch)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
