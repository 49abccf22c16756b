#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Stops HTTP transfers from another thread. The thread that owns a request
// and the one that may stop it (the main thread at exit) share this object
// by a shared pointer, so neither needs the other's objects to be alive.
// Abort is for good: a transfer in flight ends at once and every later
// transfer of the requests that share it fails at its start.
class THttpAbort {
public:
  // Any thread.
  void Abort();
  bool Aborted() const;

  // For HTTP implementations: Attach registers how to wake a transfer that
  // waits on the network, for the time of that transfer; it returns false,
  // registering nothing, once Abort was called. Detach before the waker's
  // objects go away: Abort runs wakers under the object's lock, so after
  // Detach returns no waker of that key runs any more.
  bool Attach(const void *key, std::function<void()> wake);
  void Detach(const void *key);

private:
  mutable std::mutex FMutex;
  bool FAborted = false;
  std::vector<std::pair<const void *, std::function<void()>>> FWakers;
};

enum class THttpMethod { Get, Post };

struct THttpReply {
  int Status = 0;
  // The reply's body as received (bytes; a JSON server sends UTF-8).
  std::string Body;
};

// No reply arrived: the connection was refused or lost, the host name did
// not resolve, the reply was larger than MaxReplyBytes, or the transfer was
// aborted.
class EHttpError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One HTTP request object. It belongs to the thread that created it and is
// used and destroyed there; only its THttpAbort reaches it from elsewhere.
// Several objects may run on several threads at once.
class IHttpRequest {
public:
  virtual ~IHttpRequest() = default;
  // Sends one request and blocks until the whole reply has arrived, however
  // long the server takes (there is no time-out: only the abort ends a wait).
  // The only header set is Content-Type, and only when contentType is not
  // empty; body is sent as given (the caller encodes it, UTF-8 for JSON).
  // A reply with any status is returned; no redirect is followed and no
  // proxy is used. Throws EHttpError when no reply arrives.
  virtual THttpReply Send(THttpMethod method, const std::string &url, std::string_view body,
                          const std::string &contentType) = 0;
};

class IHttpClient {
public:
  virtual ~IHttpClient() = default;
  // Replies longer than this fail with EHttpError instead of filling memory.
  static constexpr std::size_t MaxReplyBytes = 64u << 20;
  // A new request object for the calling thread. abort may be null.
  virtual std::unique_ptr<IHttpRequest> NewRequest(std::shared_ptr<THttpAbort> abort) = 0;
};

} // namespace platform
