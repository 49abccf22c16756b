#include "platform/linux/LinuxSpeechAudio.h"

#include <thread>

namespace platform::linux_impl {

class TRecordingAudio::TStream final : public IPcmStream {
public:
  TStream(TRecordingAudio &owner, std::string sinkName, int sampleRate)
      : FOwner(owner), FSinkName(std::move(sinkName)), FSampleRate(sampleRate) {}

  bool Write(const std::int16_t *samples, size_t count) override {
    {
      std::lock_guard lock(FOwner.FMutex);
      auto &recording = FOwner.FRecording;
      if (recording.Samples.empty())
        FOwner.FFirst = std::chrono::steady_clock::now();
      recording.SampleRate = FSampleRate;
      recording.Samples.insert(recording.Samples.end(), samples, samples + count);
      recording.SinkOfWrite.push_back(FSinkName);
    }
    FOwner.FArrived.notify_all();
    if (FOwner.FOptions.RealTime)
      std::this_thread::sleep_for(std::chrono::microseconds(count * 1'000'000 / FSampleRate));
    return true;
  }

  void Discard() override {
    std::lock_guard lock(FOwner.FMutex);
    FOwner.FRecording.Discards.push_back(FOwner.FRecording.Samples.size());
  }

private:
  TRecordingAudio &FOwner;
  std::string FSinkName;
  int FSampleRate;
};

TRecordingAudio::TRecordingAudio() : TRecordingAudio(TOptions{}) {}

TRecordingAudio::TRecordingAudio(TOptions options) : FOptions(std::move(options)) {}

std::vector<TAudioSink> TRecordingAudio::Sinks() { return FOptions.Sinks; }

bool TRecordingAudio::Reachable() { return FOptions.Reachable; }

std::unique_ptr<IPcmStream> TRecordingAudio::Open(const std::string &sinkName, int sampleRate) {
  if (!FOptions.Reachable || sampleRate <= 0)
    return nullptr;
  return std::make_unique<TStream>(*this, sinkName, sampleRate);
}

TRecordingAudio::TRecording TRecordingAudio::Take() {
  std::lock_guard lock(FMutex);
  TRecording taken = std::move(FRecording);
  FRecording = TRecording{};
  return taken;
}

std::chrono::steady_clock::time_point TRecordingAudio::FirstSample() {
  std::lock_guard lock(FMutex);
  return FFirst;
}

bool TRecordingAudio::WaitForSamples(std::chrono::milliseconds timeout) {
  std::unique_lock lock(FMutex);
  return FArrived.wait_for(lock, timeout, [this] { return !FRecording.Samples.empty(); });
}

} // namespace platform::linux_impl
