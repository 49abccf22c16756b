#include "tests/fakes/FakeChangeNotifier.h"

#include <chrono>

namespace {

class TFakeNotification final : public platform::IChangeNotification {
public:
  explicit TFakeNotification(std::shared_ptr<FakeChangeNotifier::TShared> shared)
      : FShared(std::move(shared)) {
    std::lock_guard lock(FShared->Mutex);
    FSeen = FShared->Signals;
    ++FShared->Open;
  }
  ~TFakeNotification() override {
    std::lock_guard lock(FShared->Mutex);
    --FShared->Open;
  }
  TFakeNotification(const TFakeNotification &) = delete;
  TFakeNotification &operator=(const TFakeNotification &) = delete;

  platform::TChangeWait Wait(int timeoutMs) override {
    std::unique_lock lock(FShared->Mutex);
    const auto happened = [this] { return FWoken || FShared->Signals != FSeen; };
    if (timeoutMs < 0)
      FShared->Changed.wait(lock, happened);
    else if (!FShared->Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), happened))
      return platform::TChangeWait::Timeout;
    if (FWoken) {
      FWoken = false;
      return platform::TChangeWait::Woken;
    }
    FSeen = FShared->Signals;
    return platform::TChangeWait::Signalled;
  }

  void Wake() override {
    {
      std::lock_guard lock(FShared->Mutex);
      FWoken = true;
    }
    FShared->Changed.notify_all();
  }

private:
  std::shared_ptr<FakeChangeNotifier::TShared> FShared;
  std::uint64_t FSeen = 0;
  bool FWoken = false; // guarded by FShared->Mutex
};

} // namespace

FakeChangeNotifier::FakeChangeNotifier() : FShared(std::make_shared<TShared>()) {}

std::unique_ptr<platform::IChangeNotification> FakeChangeNotifier::Watch(const std::u16string &,
                                                                         std::u16string &) {
  return std::make_unique<TFakeNotification>(FShared);
}

std::unique_ptr<platform::IChangeNotification>
FakeChangeNotifier::WatchCreation(const std::u16string &, std::u16string &) {
  return std::make_unique<TFakeNotification>(FShared);
}

void FakeChangeNotifier::Signal() {
  {
    std::lock_guard lock(FShared->Mutex);
    ++FShared->Signals;
  }
  FShared->Changed.notify_all();
}

int FakeChangeNotifier::Open() const {
  std::lock_guard lock(FShared->Mutex);
  return FShared->Open;
}
