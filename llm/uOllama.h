#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "llm/uOllamaJson.h"
#include "llm/uStringListChat.h"
#include "platform/HttpClient.h"

// The exchanges with the language-model server. Every operation blocks the
// worker thread that calls it until the reply or the failure; none runs on
// the main thread and none shows anything (the worker's callbacks report).

inline constexpr std::uint16_t OllamaDefaultPort = 11434;
// The port every URL names; tests point it at their stand-in server before
// any request starts.
std::uint16_t OllamaPort();
void SetOllamaPort(std::uint16_t port);

// The text reported for a failing result code.
std::u16string OllamaErrorText(std::int32_t code);

// "http://" + host + ":11434/api/" + endpoint ("tags", "generate", "chat").
std::u16string OllamaApiUrl(const std::u16string &host, const std::u16string &endpoint);

// True for 10.a.b.c, 172.16-31.b.c, 192.168.b.c (decimals 0..255 without a
// leading zero), 127.0.0.1 and "localhost": the server must be on this
// computer or the local network.
bool IsPrivateAddress(const std::u16string &host);

// One worker's request object: its HTTP request and what the next
// ExecuteRequest sends. Created, used and released by that worker alone.
// Abort is set by the owner before the first Prepare; the main thread keeps
// its own reference and aborts through it at exit, so the worker's
// transfer ends at once.
struct TOllamaRequest {
  std::shared_ptr<platform::THttpAbort> Abort;
  std::unique_ptr<platform::IHttpRequest> Http;
  platform::THttpMethod Method = platform::THttpMethod::Get;
  std::string Url;
  std::string Body;
  std::string ContentType;
};

// A new HTTP request, GET of the endpoint's URL, no body.
void PrepareGetRequest(TOllamaRequest &request, const std::u16string &host,
                       const std::u16string &endpoint);
// A new HTTP request, POST of a JSON body; the operations below set the URL
// and the body.
void PreparePostRequest(TOllamaRequest &request);

struct TOllamaReply {
  std::int32_t Code = OllamaNoResult;
  std::string Body;
};

// Two attempts, the second at once when the first brings no reply with
// status 200: code 0 and that reply's body, or code -2 and no body.
TOllamaReply ExecuteRequest(TOllamaRequest &request);

// Loads the model and keeps it in the server's memory (Done: it loaded).
TOllamaDone LoadModel(TOllamaRequest &request, const std::u16string &host,
                      const std::u16string &model);
// Unloads the model (Done: the server says it unloaded it).
TOllamaDone UnloadModel(TOllamaRequest &request, const std::u16string &host,
                        const std::u16string &model);
// A one-shot generation of prompt (the template already filled).
TOllamaAnswer SendGenerate(TOllamaRequest &request, const std::u16string &host,
                           const std::u16string &model, const std::u16string &prompt,
                           std::int32_t numCtx);
// The answer to the last question of history (see BuildChatRequest).
TOllamaAnswer SendChat(TOllamaRequest &request, const std::u16string &host,
                       const std::u16string &model, const std::u16string &systemPrompt,
                       const std::u16string &promptTemplate, const TStringListChat &history,
                       std::int32_t numCtx);
