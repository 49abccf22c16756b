#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/SpeechEngine.h"

// A speech engine for the benchmarks of the main window: it only notes when
// each text arrives and keeps the last one. Speak runs on the main thread; a
// writer thread may wait for a text.
class TTimingEngine final : public platform::ISpeechEngine {
public:
  using Clock = std::chrono::steady_clock;

  std::vector<platform::TSpeechEngineVoice> Voices() override {
    return {{u"Timing", u"Timing English (en-US)"}};
  }
  std::vector<std::u16string> AudioOutputs() override { return {}; }
  int AudioOutput() override { return -1; }
  void SetAudioOutput(int) override {}
  void SetVoice(int) override {}
  int Volume() override { return 100; }
  void SetVolume(int) override {}
  int Rate() override { return 0; }
  void SetRate(int) override {}
  bool Speak(const std::u16string &text, platform::TSpeakMode) override {
    const auto now = Clock::now();
    {
      std::lock_guard lock(FMutex);
      FTimes.push_back(now);
      FLast = text;
    }
    FArrived.notify_all();
    return true;
  }

  std::size_t Count() {
    std::lock_guard lock(FMutex);
    return FTimes.size();
  }
  // The time of text number index (from 0), once it has come.
  std::optional<Clock::time_point> WaitFor(std::size_t index, Clock::time_point deadline) {
    std::unique_lock lock(FMutex);
    if (!FArrived.wait_until(lock, deadline, [&] { return FTimes.size() > index; }))
      return std::nullopt;
    return FTimes[index];
  }
  std::u16string Last() {
    std::lock_guard lock(FMutex);
    return FLast;
  }

private:
  std::mutex FMutex;
  std::condition_variable FArrived;
  std::vector<Clock::time_point> FTimes;
  std::u16string FLast;
};

class TTimingEngines final : public platform::ISpeechEngines {
public:
  platform::ISpeechEngine *FirstEngine() override { return nullptr; }
  platform::ISpeechEngine *SecondEngine() override { return &Engine; }
  TTimingEngine Engine;
};
