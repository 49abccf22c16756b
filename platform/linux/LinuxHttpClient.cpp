#include "platform/linux/LinuxHttpClient.h"

#include <curl/curl.h>

namespace platform::linux_impl {

namespace {

// How long one wait on the network lasts before libcurl is asked again; an
// abort wakes the wait at once, so this only bounds idle turns.
constexpr int kPollMs = 1000;

struct TEasyDeleter {
  void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct TMultiDeleter {
  void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
struct TListDeleter {
  void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

struct TBodySink {
  std::string *Body;
  bool TooLong = false;
};

size_t AppendBody(char *data, size_t size, size_t count, void *user) {
  TBodySink &sink = *static_cast<TBodySink *>(user);
  const size_t bytes = size * count;
  if (sink.Body->size() + bytes > IHttpClient::MaxReplyBytes) {
    sink.TooLong = true;
    return 0; // libcurl ends the transfer with a write error
  }
  sink.Body->append(data, bytes);
  return bytes;
}

class TCurlRequest final : public IHttpRequest {
public:
  explicit TCurlRequest(std::shared_ptr<THttpAbort> abort)
      : FAbort(std::move(abort)), FEasy(curl_easy_init()), FMulti(curl_multi_init()) {
    if (!FEasy || !FMulti)
      throw EHttpError("libcurl could not create a request");
  }

  THttpReply Send(THttpMethod method, const std::string &url, std::string_view body,
                  const std::string &contentType) override {
    CURL *easy = FEasy.get();
    // A reset keeps the open connection to the server, so a worker's
    // requests in a row share it.
    curl_easy_reset(easy);
    THttpReply reply;
    TBodySink sink{&reply.Body};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    // The program reads no environment: the server is on the local network,
    // never behind the proxy that http_proxy may name.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    if (method == THttpMethod::Post) {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      // Not copied: body outlives the transfer. Never null, or libcurl
      // would read the body from standard input.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
    } else {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    std::unique_ptr<curl_slist, TListDeleter> headers;
    if (!contentType.empty()) {
      headers.reset(curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str()));
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    }
    const CURLcode result = Perform();
    if (sink.TooLong)
      throw EHttpError("the reply is longer than the program accepts");
    if (result != CURLE_OK)
      throw EHttpError(curl_easy_strerror(result));
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    reply.Status = static_cast<int>(status);
    return reply;
  }

private:
  // Runs the transfer until it ends or the abort is called. Thread note:
  // Abort (any thread) only calls curl_multi_wakeup on FMulti, which libcurl
  // allows from any thread, and Detach below guarantees it no longer does
  // once this returns.
  CURLcode Perform() {
    CURLM *multi = FMulti.get();
    if (FAbort && !FAbort->Attach(this, [multi] { curl_multi_wakeup(multi); }))
      return CURLE_ABORTED_BY_CALLBACK;
    curl_multi_add_handle(multi, FEasy.get());
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        break;
      }
      if (running == 0) {
        int left = 0;
        for (CURLMsg *message; (message = curl_multi_info_read(multi, &left)) != nullptr;)
          if (message->msg == CURLMSG_DONE)
            result = message->data.result;
        break;
      }
      if (FAbort && FAbort->Aborted())
        break;
      if (curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        break;
      }
    }
    curl_multi_remove_handle(multi, FEasy.get());
    if (FAbort)
      FAbort->Detach(this);
    return result;
  }

  std::shared_ptr<THttpAbort> FAbort;
  std::unique_ptr<CURL, TEasyDeleter> FEasy;
  std::unique_ptr<CURLM, TMultiDeleter> FMulti;
};

} // namespace

TLinuxHttpClient::TLinuxHttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }

TLinuxHttpClient::~TLinuxHttpClient() { curl_global_cleanup(); }

std::unique_ptr<IHttpRequest> TLinuxHttpClient::NewRequest(std::shared_ptr<THttpAbort> abort) {
  return std::make_unique<TCurlRequest>(std::move(abort));
}

} // namespace platform::linux_impl
