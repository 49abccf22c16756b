#include "tests/fakes/OllamaStandIn.h"

#include <algorithm>
#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

using TJson = nlohmann::ordered_json;

TJson Fixture(const std::string &name) {
  const std::string path = std::string(MURMELO_TEST_DATA_DIR) + "/ollama/" + name;
  std::ifstream file(path);
  if (!file)
    throw std::runtime_error("stand-in: cannot read " + path);
  return TJson::parse(file);
}

std::string FullName(const std::string &name) {
  return name.find(':') == std::string::npos ? name + ":latest" : name;
}

std::string ErrorBody(const std::string &text) { return TJson{{"error", text}}.dump(); }

// The real server's content type.
constexpr const char *kJson = "application/json; charset=utf-8";

} // namespace

struct TOllamaStandIn::TBehaviour {
  std::vector<std::string> Models{"gemma2:2b", "llama3.2:latest"};
  std::chrono::milliseconds Delay{0};
  int FailStatus = 0;
  std::optional<std::string> Fixed;
  std::size_t AnswerBytes = 0;
  bool Hang = false;
  std::vector<std::string> HangWhen;
  std::function<void(const TRequest &)> OnRequest, OnAnswered;
  const TJson Tags = Fixture("tags.json");
  const TJson Generate = Fixture("generate.json");
  const TJson Load = Fixture("load.json");
  const TJson Unload = Fixture("unload.json");
  const TJson Chat = Fixture("chat.json");
  const TJson NotFound = Fixture("not-found.json");
};

TOllamaStandIn::TOllamaStandIn(std::uint16_t port, const std::string &host)
    : FServer(std::make_unique<httplib::Server>()), FBehaviour(std::make_unique<TBehaviour>()) {
  Route();
  // An idle kept-alive connection holds a server thread this long at stop.
  FServer->set_keep_alive_timeout(1);
  // As the real server: without it a reply's header and body wait for the
  // client's delayed acknowledgement on a reused connection (some 40 ms).
  FServer->set_tcp_nodelay(true);
  if (port == 0) {
    const int bound = FServer->bind_to_any_port(host);
    FPort = bound > 0 ? static_cast<std::uint16_t>(bound) : 0;
  } else if (FServer->bind_to_port(host, port)) {
    FPort = port;
  }
  if (FPort == 0)
    throw std::runtime_error("stand-in: cannot listen on " + host + ":" + std::to_string(port));
  FListener = std::thread([this] { FServer->listen_after_bind(); });
  // stop() does nothing before the server runs, so wait for that.
  while (!FServer->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TOllamaStandIn::~TOllamaStandIn() {
  {
    std::lock_guard lock(FMutex);
    FStopping = true;
  }
  FChanged.notify_all();
  FServer->stop();
  FListener.join();
}

void TOllamaStandIn::SetModels(std::vector<std::string> names) {
  std::lock_guard lock(FMutex);
  FBehaviour->Models = std::move(names);
}

void TOllamaStandIn::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(FMutex);
  FBehaviour->Delay = delay;
}

void TOllamaStandIn::FailOnce(int status) {
  std::lock_guard lock(FMutex);
  FBehaviour->FailStatus = status;
}

void TOllamaStandIn::AnswerWith(std::string body) {
  std::lock_guard lock(FMutex);
  FBehaviour->Fixed = std::move(body);
}

void TOllamaStandIn::AnswerNormally() {
  std::lock_guard lock(FMutex);
  FBehaviour->Fixed.reset();
}

void TOllamaStandIn::SetAnswerBytes(std::size_t bytes) {
  std::lock_guard lock(FMutex);
  FBehaviour->AnswerBytes = bytes;
}

void TOllamaStandIn::Hang() {
  std::lock_guard lock(FMutex);
  FBehaviour->Hang = true;
}

void TOllamaStandIn::HangWhen(std::string text) {
  std::lock_guard lock(FMutex);
  FBehaviour->HangWhen.push_back(std::move(text));
}

void TOllamaStandIn::Release(const std::string &text) {
  {
    std::lock_guard lock(FMutex);
    if (text.empty())
      FBehaviour->Hang = false;
    std::erase_if(FBehaviour->HangWhen,
                  [&](const std::string &when) { return text.empty() || when == text; });
  }
  FChanged.notify_all();
}

void TOllamaStandIn::SetOnRequest(std::function<void(const TRequest &)> onRequest) {
  std::lock_guard lock(FMutex);
  FBehaviour->OnRequest = std::move(onRequest);
}

void TOllamaStandIn::SetOnAnswered(std::function<void(const TRequest &)> onAnswered) {
  std::lock_guard lock(FMutex);
  FBehaviour->OnAnswered = std::move(onAnswered);
}

std::vector<TOllamaStandIn::TRequest> TOllamaStandIn::Requests() const {
  std::lock_guard lock(FMutex);
  return FRequests;
}

std::size_t TOllamaStandIn::RequestCount() const {
  std::lock_guard lock(FMutex);
  return FRequests.size();
}

bool TOllamaStandIn::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(FMutex);
  return FChanged.wait_for(lock, timeout, [&] { return FRequests.size() >= count; });
}

std::string TOllamaStandIn::Translate(const std::string &text) {
  std::string source = text;
  const std::size_t open = text.find('"');
  const std::size_t close = text.rfind('"');
  if (open != std::string::npos && close > open)
    source = text.substr(open + 1, close - open - 1);
  std::transform(source.begin(), source.end(), source.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return "[" + source + "]";
}

bool TOllamaStandIn::Intercept(const std::string &method, const std::string &path,
                               const std::string &contentType, const std::string &body, int &status,
                               std::string &reply) {
  std::function<void(const TRequest &)> onRequest;
  TRequest request{method, path, contentType, body};
  {
    std::lock_guard lock(FMutex);
    FRequests.push_back(request);
    onRequest = FBehaviour->OnRequest;
  }
  FChanged.notify_all();
  if (onRequest)
    onRequest(request);
  std::unique_lock lock(FMutex);
  FChanged.wait(lock, [&] {
    const auto &when = FBehaviour->HangWhen;
    const bool held = FBehaviour->Hang || std::any_of(when.begin(), when.end(), [&](const auto &t) {
                        return body.find(t) != std::string::npos;
                      });
    return FStopping || !held;
  });
  FChanged.wait_for(lock, FBehaviour->Delay, [&] { return FStopping; });
  if (FStopping) {
    status = 503;
    reply = ErrorBody("the stand-in is stopping");
  } else if (FBehaviour->FailStatus != 0) {
    status = std::exchange(FBehaviour->FailStatus, 0);
    reply = ErrorBody("the stand-in was told to fail");
  } else if (FBehaviour->Fixed) {
    status = 200;
    reply = *FBehaviour->Fixed;
  } else {
    return false;
  }
  return true;
}

void TOllamaStandIn::Route() {
  const auto serve = [this](const httplib::Request &in, httplib::Response &out) {
    int status = 0;
    std::string reply;
    if (Intercept(in.method, in.path, in.get_header_value("Content-Type"), in.body, status,
                  reply)) {
      out.status = status;
      out.set_content(reply, kJson);
    } else if (in.method == "GET" && in.path == "/api/tags") {
      out.set_content(Tags().dump(), kJson);
    } else if (in.method == "POST" && (in.path == "/api/generate" || in.path == "/api/chat")) {
      TJson body = TJson::parse(in.body, nullptr, false);
      status = CheckModel(body, reply);
      out.status = status;
      if (status == 200)
        reply = (in.path == "/api/chat" ? Chat(body) : Generate(body)).dump();
      out.set_content(reply, kJson);
    } else {
      out.status = 404;
      out.set_content("404 page not found", "text/plain");
    }
  };
  FServer->Get(".*", serve);
  FServer->Post(".*", serve);
  // The server logs a request after it has sent the answer.
  FServer->set_logger([this](const httplib::Request &in, const httplib::Response &) {
    std::function<void(const TRequest &)> onAnswered;
    {
      std::lock_guard lock(FMutex);
      onAnswered = FBehaviour->OnAnswered;
    }
    if (onAnswered)
      onAnswered({in.method, in.path, in.get_header_value("Content-Type"), in.body});
  });
}

TJson TOllamaStandIn::Tags() const {
  std::lock_guard lock(FMutex);
  TJson tags = {{"models", TJson::array()}};
  for (const std::string &name : FBehaviour->Models) {
    TJson model = FBehaviour->Tags["models"][0];
    model["name"] = model["model"] = FullName(name);
    tags["models"].push_back(model);
  }
  return tags;
}

int TOllamaStandIn::CheckModel(const TJson &body, std::string &error) const {
  if (!body.is_object() || !body.contains("model") || !body["model"].is_string()) {
    error = ErrorBody("model is required");
    return 400;
  }
  const std::string model = body["model"];
  std::lock_guard lock(FMutex);
  const std::vector<std::string> &models = FBehaviour->Models;
  if (std::any_of(models.begin(), models.end(),
                  [&](const std::string &name) { return FullName(name) == FullName(model); }))
    return 200;
  TJson notFound = FBehaviour->NotFound;
  notFound["error"] = "model '" + model + "' not found";
  error = notFound.dump();
  return 404;
}

std::string TOllamaStandIn::Answer(const std::string &question) const {
  std::string text = Translate(question);
  std::lock_guard lock(FMutex);
  if (text.size() < FBehaviour->AnswerBytes)
    text.append(FBehaviour->AnswerBytes - text.size(), ' ');
  return text;
}

// Without a prompt the request loads the model, or unloads it with
// keep_alive 0; with one it is a generation.
TJson TOllamaStandIn::Generate(const TJson &body) const {
  const TJson &prompt = body.contains("prompt") ? body["prompt"] : TJson("");
  const bool unload = body.contains("keep_alive") && body["keep_alive"] == 0;
  TJson reply;
  if (!prompt.is_string() || prompt.get_ref<const std::string &>().empty()) {
    reply = unload ? FBehaviour->Unload : FBehaviour->Load;
  } else {
    reply = FBehaviour->Generate;
    reply["response"] = Answer(prompt.get<std::string>());
    reply["prompt_eval_count"] = prompt.get_ref<const std::string &>().size();
  }
  reply["model"] = body["model"];
  return reply;
}

// The answer translates the last message; the prompt's size counts every
// message's content.
TJson TOllamaStandIn::Chat(const TJson &body) const {
  std::string last;
  std::size_t size = 0;
  if (body.contains("messages") && body["messages"].is_array())
    for (const TJson &message : body["messages"])
      if (message.is_object() && message.contains("content") && message["content"].is_string()) {
        last = message["content"];
        size += last.size();
      }
  TJson reply = FBehaviour->Chat;
  reply["model"] = body["model"];
  reply["message"]["content"] = Answer(last);
  reply["prompt_eval_count"] = size;
  return reply;
}

TClosedPort::TClosedPort() : FFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (FFd < 0 || bind(FFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
      getsockname(FFd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
    if (FFd >= 0)
      close(FFd);
    throw std::runtime_error("cannot bind a port of 127.0.0.1");
  }
  FPort = ntohs(address.sin_port);
}

TClosedPort::~TClosedPort() { close(FFd); }
