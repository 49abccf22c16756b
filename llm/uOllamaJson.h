#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "llm/uStringListChat.h"

// The JSON bodies exchanged with the language-model server. Field names are
// the members' names on the wire; a body is written with its members in the
// order of the fields below, one member per line, none left out. A reply is
// read into a record whose fields start empty, zero and false: a member the
// reply lacks keeps that value, a member the record does not name is
// skipped, and a reply that is not a JSON object or holds a named member of
// the wrong JSON type cannot be read at all (code -3).

// Result codes of every language-model operation.
inline constexpr std::int32_t OllamaSuccess = 0;
inline constexpr std::int32_t OllamaNoResult = -1;
inline constexpr std::int32_t OllamaNoConnection = -2;
inline constexpr std::int32_t OllamaUnreadable = -3;

struct TOllamaOptions {
  std::int32_t num_ctx = 0;
  std::int32_t seed = 0;
};

struct TOllamaGenerateRequest {
  std::u16string model;
  std::u16string prompt;
  bool stream = false;
  TOllamaOptions options;
};

struct TOllamaGenerateResponse {
  std::u16string response;
  std::int32_t prompt_eval_count = 0;
};

struct TOllamaKeepAlive {
  std::u16string model;
  std::int32_t keep_alive = 0;
};

struct TOllamaLoadResponse {
  bool done = false;
};

// created_at is not kept: nothing uses it.
struct TOllamaUnloadResponse {
  std::u16string model;
  std::u16string response;
  bool done = false;
  std::u16string done_reason;
};

struct TOllamaMessage {
  std::u16string role;
  std::u16string content;
};

struct TOllamaChatRequest {
  std::u16string model;
  std::vector<TOllamaMessage> messages;
  bool stream = false;
  TOllamaOptions options;
};

struct TOllamaChatResponse {
  std::u16string model;
  TOllamaMessage message;
  bool done = false;
  std::int32_t prompt_eval_count = 0;
};

struct TOllamaModel {
  std::u16string name;
};

struct TOllamaTags {
  std::vector<TOllamaModel> models;
};

struct TOllamaModelList {
  std::int32_t Code = OllamaNoResult;
  std::vector<std::u16string> Names;
};

struct TOllamaAnswer {
  std::int32_t Code = OllamaNoResult;
  std::u16string Text;
  std::int32_t EvalCount = 0;
};

// Loaded for a load, unloaded for an unload.
struct TOllamaDone {
  std::int32_t Code = OllamaNoResult;
  bool Done = false;
};

// A seed from 1 to 998, drawn anew for every request body. Thread-safe.
std::int32_t NewOllamaSeed();
// Replaces the seeds' source (nullptr: the random one again). For tests,
// before any request is built.
using TOllamaSeedSource = std::int32_t (*)();
void SetOllamaSeedSource(TOllamaSeedSource source);

// Bodies, UTF-8.
std::string BuildGenerateRequest(const std::u16string &model, const std::u16string &prompt,
                                 std::int32_t numCtx);
std::string BuildLoadRequest(const std::u16string &model);
std::string BuildUnloadRequest(const std::u16string &model);
// A system message with systemPrompt, then one message per history entry
// (GetEx, put into promptTemplate): user, assistant, user... so a history of
// questions and answers that ends with a question ends with a user message.
std::string BuildChatRequest(const std::u16string &model, const std::u16string &systemPrompt,
                             const std::u16string &promptTemplate, const TStringListChat &history,
                             std::int32_t numCtx);

// Replies, UTF-8.
TOllamaModelList ParseModelList(std::string_view body);
TOllamaAnswer ParseGenerateResponse(std::string_view body);
// Done is the reply's done.
TOllamaDone ParseLoadResponse(std::string_view body);
// Done only when done is true and done_reason is "unload".
TOllamaDone ParseUnloadResponse(std::string_view body);
TOllamaAnswer ParseChatResponse(std::string_view body);
