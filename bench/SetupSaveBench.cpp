// Saving Setup.ini: the 22 main keys written one at a time (each a whole
// read, rewrite, flush to disk and rename of the file, as saves used to be)
// against SaveSetup's one atomic replacement, alternated in the same run.

#include <chrono>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "Lib/uIniFile.h"
#include "Lib/uStrUtils.h"
#include "settings/uSetup.h"
#include "settings/uSetupTable.h"
#include "tests/fakes/FakeAppInfo.h"
#include "tests/fakes/ScopedServices.h"

namespace {

using TClock = std::chrono::steady_clock;

// As saves used to be: every key read, written and saved on its own.
void SaveKeyByKey() {
  for (const TSetting &setting : SetupSettings()) {
    if (setting.Store != TSettingStore::MainKey)
      continue;
    TIniDocument ini(SetupFileName());
    WriteSetting(ini, setting, Setup);
    ini.Save();
  }
}

void BM_SaveSetupKeyByKeyAndOnce(benchmark::State &state) {
  FakeAppInfo appInfo;
  platform::TServices services;
  services.AppInfo = &appInfo;
  ScopedServices installed(services);
  std::filesystem::create_directories(ToPath(appInfo.ProgramFolder()));
  InitSetup(Setup);
  Setup.SLAvatar = u"Bob Smith";
  Setup.TimeSignal = 30;
  SaveSetup();

  TClock::duration keyByKey{}, once{};
  for (auto _ : state) {
    auto start = TClock::now();
    SaveKeyByKey();
    keyByKey += TClock::now() - start;
    start = TClock::now();
    SaveSetup();
    once += TClock::now() - start;
  }
  const auto ms = [&](TClock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["key_by_key_ms"] = ms(keyByKey);
  state.counters["once_ms"] = ms(once);
  state.counters["ratio"] = ms(keyByKey) / ms(once);
}

} // namespace

BENCHMARK(BM_SaveSetupKeyByKeyAndOnce)->Unit(benchmark::kMillisecond)->Iterations(200);

BENCHMARK_MAIN();
