#include "platform/HttpClient.h"

namespace platform {

void THttpAbort::Abort() {
  std::lock_guard lock(FMutex);
  FAborted = true;
  for (const auto &waker : FWakers)
    waker.second();
}

bool THttpAbort::Aborted() const {
  std::lock_guard lock(FMutex);
  return FAborted;
}

bool THttpAbort::Attach(const void *key, std::function<void()> wake) {
  std::lock_guard lock(FMutex);
  if (FAborted)
    return false;
  FWakers.emplace_back(key, std::move(wake));
  return true;
}

void THttpAbort::Detach(const void *key) {
  std::lock_guard lock(FMutex);
  std::erase_if(FWakers, [key](const auto &waker) { return waker.first == key; });
}

} // namespace platform
