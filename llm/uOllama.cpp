#include "llm/uOllama.h"

#include <atomic>

#include "Lib/uRegEx.h"
#include "Lib/uStrUtils.h"
#include "platform/Platform.h"

namespace {

std::atomic<std::uint16_t> Port{OllamaDefaultPort};

constexpr std::u16string_view kPrivateAddress =
    u"^10\\.([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])\\.([0-9]|[1-9][0-9]|1[0-9][0-9]|"
    u"2[0-4][0-9]|25[0-5])\\.([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])$|^172\\.(1[6-9]|"
    u"2[0-9]|3[0-1])\\.([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])\\.([0-9]|[1-9][0-9]|1["
    u"0-9][0-9]|2[0-4][0-9]|25[0-5])$|^192\\.168\\.([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25["
    u"0-5])\\.([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])$|^127.0.0.1$|^localhost$";

TOllamaReply Post(TOllamaRequest &request, const std::u16string &host,
                  const std::u16string &endpoint, std::string body) {
  request.Url = Utf16ToUtf8(OllamaApiUrl(host, endpoint));
  request.Body = std::move(body);
  return ExecuteRequest(request);
}

} // namespace

std::uint16_t OllamaPort() { return Port.load(); }

void SetOllamaPort(std::uint16_t port) { Port.store(port); }

std::u16string OllamaErrorText(std::int32_t code) {
  switch (code) {
  case OllamaNoConnection:
    return u"Couldn't connect to Ollama. ";
  case OllamaUnreadable:
    return u"Couldn't parse output.";
  default:
    return u"Ollama Error";
  }
}

std::u16string OllamaApiUrl(const std::u16string &host, const std::u16string &endpoint) {
  return u"http://" + host + u":" + IntToStr(OllamaPort()) + u"/api/" + endpoint;
}

bool IsPrivateAddress(const std::u16string &host) {
  // A compiled pattern keeps match buffers, so each thread has its own.
  thread_local const TRegEx Pattern(kPrivateAddress);
  return Pattern.IsMatch(ValidUtf16(host));
}

void PrepareGetRequest(TOllamaRequest &request, const std::u16string &host,
                       const std::u16string &endpoint) {
  request.Http = platform::HttpClient().NewRequest(request.Abort);
  request.Method = platform::THttpMethod::Get;
  request.Url = Utf16ToUtf8(OllamaApiUrl(host, endpoint));
  request.Body.clear();
  request.ContentType.clear();
}

void PreparePostRequest(TOllamaRequest &request) {
  request.Http = platform::HttpClient().NewRequest(request.Abort);
  request.Method = platform::THttpMethod::Post;
  request.Body.clear();
  request.ContentType = "application/json";
}

TOllamaReply ExecuteRequest(TOllamaRequest &request) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      platform::THttpReply reply =
          request.Http->Send(request.Method, request.Url, request.Body, request.ContentType);
      if (reply.Status == 200)
        return {OllamaSuccess, std::move(reply.Body)};
    } catch (const platform::EHttpError &) {
      // Counts as an attempt without status 200.
    }
  }
  return {OllamaNoConnection, {}};
}

TOllamaDone LoadModel(TOllamaRequest &request, const std::u16string &host,
                      const std::u16string &model) {
  const TOllamaReply reply = Post(request, host, u"generate", BuildLoadRequest(model));
  if (reply.Code != OllamaSuccess)
    return {reply.Code, false};
  return ParseLoadResponse(reply.Body);
}

TOllamaDone UnloadModel(TOllamaRequest &request, const std::u16string &host,
                        const std::u16string &model) {
  const TOllamaReply reply = Post(request, host, u"generate", BuildUnloadRequest(model));
  if (reply.Code != OllamaSuccess)
    return {reply.Code, false};
  return ParseUnloadResponse(reply.Body);
}

TOllamaAnswer SendGenerate(TOllamaRequest &request, const std::u16string &host,
                           const std::u16string &model, const std::u16string &prompt,
                           std::int32_t numCtx) {
  const TOllamaReply reply =
      Post(request, host, u"generate", BuildGenerateRequest(model, prompt, numCtx));
  if (reply.Code != OllamaSuccess)
    return {reply.Code, {}, 0};
  return ParseGenerateResponse(reply.Body);
}

TOllamaAnswer SendChat(TOllamaRequest &request, const std::u16string &host,
                       const std::u16string &model, const std::u16string &systemPrompt,
                       const std::u16string &promptTemplate, const TStringListChat &history,
                       std::int32_t numCtx) {
  const TOllamaReply reply =
      Post(request, host, u"chat",
           BuildChatRequest(model, systemPrompt, promptTemplate, history, numCtx));
  if (reply.Code != OllamaSuccess)
    return {reply.Code, {}, 0};
  return ParseChatResponse(reply.Body);
}
