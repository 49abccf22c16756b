#pragma once

#include "platform/HttpClient.h"

namespace platform::linux_impl {

// HTTP on libcurl. Each request object has its own easy handle, driven
// through a multi handle of its own so that an abort can wake a transfer
// that waits on the network. Create the client on the main thread before
// any worker (it initialises libcurl) and destroy it after the last.
class TLinuxHttpClient final : public IHttpClient {
public:
  TLinuxHttpClient();
  ~TLinuxHttpClient() override;
  TLinuxHttpClient(const TLinuxHttpClient &) = delete;
  TLinuxHttpClient &operator=(const TLinuxHttpClient &) = delete;

  std::unique_ptr<IHttpRequest> NewRequest(std::shared_ptr<THttpAbort> abort) override;
};

} // namespace platform::linux_impl
