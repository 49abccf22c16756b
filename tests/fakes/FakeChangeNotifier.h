#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/ChangeNotification.h"

// A folder change notification that the test gives by hand: Signal() wakes
// every open notification as a change in its folder would. Any folder can
// be watched. The watch's thread waits in Wait; the test signals from its
// own thread; Wake ends a wait as the real notification's does.
class FakeChangeNotifier final : public platform::IChangeNotifier {
public:
  FakeChangeNotifier();

  std::unique_ptr<platform::IChangeNotification> Watch(const std::u16string &folder,
                                                       std::u16string &error) override;
  // Any folder can be watched, so this is never needed by a watch; it
  // signals as Watch's notifications do.
  std::unique_ptr<platform::IChangeNotification> WatchCreation(const std::u16string &folder,
                                                               std::u16string &error) override;

  void Signal();
  // Notifications open now (a running watch holds one).
  int Open() const;

  // Shared with the notifications, which may outlive the notifier (a watch
  // stopped from its own handler ends later on its own).
  struct TShared {
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    std::uint64_t Signals = 0;
    int Open = 0;
  };

private:
  std::shared_ptr<TShared> FShared;
};
