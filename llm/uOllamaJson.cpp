#include "llm/uOllamaJson.h"

#include <atomic>
#include <limits>
#include <random>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Lib/uStrUtils.h"
#include "llm/uOllamaPrompts.h"

namespace {

using TJson = nlohmann::ordered_json;

std::atomic<TOllamaSeedSource> SeedSource{nullptr};

// A reply that is no JSON object or names a member with the wrong type.
class EUnreadable : public std::runtime_error {
public:
  EUnreadable() : std::runtime_error("unreadable reply") {}
};

// Writing. Each record's members in their order on the wire.

std::string Utf8(const std::u16string &text) { return Utf16ToUtf8(text); }

TJson ToJson(const TOllamaOptions &record) {
  return {{"num_ctx", record.num_ctx}, {"seed", record.seed}};
}

TJson ToJson(const TOllamaMessage &record) {
  return {{"role", Utf8(record.role)}, {"content", Utf8(record.content)}};
}

TJson ToJson(const TOllamaGenerateRequest &record) {
  return {{"model", Utf8(record.model)},
          {"prompt", Utf8(record.prompt)},
          {"stream", record.stream},
          {"options", ToJson(record.options)}};
}

TJson ToJson(const TOllamaKeepAlive &record) {
  return {{"model", Utf8(record.model)}, {"keep_alive", record.keep_alive}};
}

TJson ToJson(const TOllamaChatRequest &record) {
  TJson messages = TJson::array();
  for (const TOllamaMessage &message : record.messages)
    messages.push_back(ToJson(message));
  return {{"model", Utf8(record.model)},
          {"messages", messages},
          {"stream", record.stream},
          {"options", ToJson(record.options)}};
}

std::string Dump(const TJson &json) {
  return json.dump(2, ' ', false, TJson::error_handler_t::replace);
}

// Reading. A member that is absent leaves the field as it is.

const TJson *Member(const TJson &object, const char *name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

void Read(const TJson &object, const char *name, std::u16string &field) {
  if (const TJson *value = Member(object, name)) {
    if (!value->is_string())
      throw EUnreadable();
    field = Utf8ToUtf16(value->get_ref<const std::string &>());
  }
}

void Read(const TJson &object, const char *name, std::int32_t &field) {
  if (const TJson *value = Member(object, name)) {
    using TLimits = std::numeric_limits<std::int32_t>;
    if (value->is_number_unsigned() && value->get<std::uint64_t>() <= TLimits::max())
      field = static_cast<std::int32_t>(value->get<std::uint64_t>());
    else if (value->is_number_integer() && !value->is_number_unsigned() &&
             value->get<std::int64_t>() >= TLimits::min() &&
             value->get<std::int64_t>() <= TLimits::max())
      field = static_cast<std::int32_t>(value->get<std::int64_t>());
    else
      throw EUnreadable();
  }
}

void Read(const TJson &object, const char *name, bool &field) {
  if (const TJson *value = Member(object, name)) {
    if (!value->is_boolean())
      throw EUnreadable();
    field = value->get<bool>();
  }
}

// The member as an object or array of the expected kind; nullptr when absent.
const TJson *ReadNested(const TJson &object, const char *name, bool array) {
  const TJson *value = Member(object, name);
  if (value != nullptr && (array ? !value->is_array() : !value->is_object()))
    throw EUnreadable();
  return value;
}

void Read(const TJson &object, TOllamaMessage &record) {
  Read(object, "role", record.role);
  Read(object, "content", record.content);
}

void Read(const TJson &object, TOllamaGenerateResponse &record) {
  Read(object, "response", record.response);
  Read(object, "prompt_eval_count", record.prompt_eval_count);
}

void Read(const TJson &object, TOllamaLoadResponse &record) { Read(object, "done", record.done); }

void Read(const TJson &object, TOllamaUnloadResponse &record) {
  Read(object, "model", record.model);
  Read(object, "response", record.response);
  Read(object, "done", record.done);
  Read(object, "done_reason", record.done_reason);
}

void Read(const TJson &object, TOllamaChatResponse &record) {
  Read(object, "model", record.model);
  if (const TJson *message = ReadNested(object, "message", false))
    Read(*message, record.message);
  Read(object, "done", record.done);
  Read(object, "prompt_eval_count", record.prompt_eval_count);
}

void Read(const TJson &object, TOllamaTags &record) {
  if (const TJson *models = ReadNested(object, "models", true))
    for (const TJson &entry : *models) {
      if (!entry.is_object())
        throw EUnreadable();
      Read(entry, "name", record.models.emplace_back().name);
    }
}

// Reads body into a fresh record; false when it cannot be read.
template <typename TRecord> bool ReadReply(std::string_view body, TRecord &record) {
  try {
    const TJson json = TJson::parse(body);
    if (!json.is_object())
      return false;
    Read(json, record);
    return true;
  } catch (const EUnreadable &) {
    return false;
  } catch (const TJson::exception &) {
    return false;
  }
}

TOllamaOptions NewOptions(std::int32_t numCtx) { return {numCtx, NewOllamaSeed()}; }

} // namespace

std::int32_t NewOllamaSeed() {
  if (const TOllamaSeedSource source = SeedSource.load())
    return source();
  thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<std::int32_t>(1, 998)(engine);
}

void SetOllamaSeedSource(TOllamaSeedSource source) { SeedSource.store(source); }

std::string BuildGenerateRequest(const std::u16string &model, const std::u16string &prompt,
                                 std::int32_t numCtx) {
  return Dump(ToJson(TOllamaGenerateRequest{model, prompt, false, NewOptions(numCtx)}));
}

std::string BuildLoadRequest(const std::u16string &model) {
  return Dump(ToJson(TOllamaKeepAlive{model, -1}));
}

std::string BuildUnloadRequest(const std::u16string &model) {
  return Dump(ToJson(TOllamaKeepAlive{model, 0}));
}

std::string BuildChatRequest(const std::u16string &model, const std::u16string &systemPrompt,
                             const std::u16string &promptTemplate, const TStringListChat &history,
                             std::int32_t numCtx) {
  TOllamaChatRequest request{model, {{u"system", systemPrompt}}, false, {}};
  for (int i = 1; i <= history.Count(); ++i)
    request.messages.push_back({i % 2 == 1 ? u"user" : u"assistant",
                                ApplyPromptTemplate(promptTemplate, history.GetEx(i - 1))});
  request.options = NewOptions(numCtx);
  return Dump(ToJson(request));
}

TOllamaModelList ParseModelList(std::string_view body) {
  TOllamaTags tags;
  if (!ReadReply(body, tags))
    return {OllamaUnreadable, {}};
  TOllamaModelList list{OllamaSuccess, {}};
  for (TOllamaModel &model : tags.models)
    list.Names.push_back(std::move(model.name));
  return list;
}

TOllamaAnswer ParseGenerateResponse(std::string_view body) {
  TOllamaGenerateResponse reply;
  if (!ReadReply(body, reply))
    return {OllamaUnreadable, {}, 0};
  return {OllamaSuccess, std::move(reply.response), reply.prompt_eval_count};
}

TOllamaDone ParseLoadResponse(std::string_view body) {
  TOllamaLoadResponse reply;
  if (!ReadReply(body, reply))
    return {OllamaUnreadable, false};
  return {OllamaSuccess, reply.done};
}

TOllamaDone ParseUnloadResponse(std::string_view body) {
  TOllamaUnloadResponse reply;
  if (!ReadReply(body, reply))
    return {OllamaUnreadable, false};
  return {OllamaSuccess, reply.done && reply.done_reason == u"unload"};
}

TOllamaAnswer ParseChatResponse(std::string_view body) {
  TOllamaChatResponse reply;
  if (!ReadReply(body, reply))
    return {OllamaUnreadable, {}, 0};
  return {OllamaSuccess, std::move(reply.message.content), reply.prompt_eval_count};
}
