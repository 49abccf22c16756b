#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace httplib {
class Server;
}

// A stand-in for the language-model server, on a port of 127.0.0.1 (a free
// one unless given). It answers the program's four uses as the real server
// does, with the bodies of tests/data/ollama/: the model list, a one-shot
// generation, the load and unload of a model, a chat completion, and 404
// for a model it does not have. Its "translation" is plain to see: the text
// in capitals between brackets ("hello" -> "[HELLO]"). It records every
// request and can be told to misbehave. Every method is thread-safe.
class TOllamaStandIn {
public:
  struct TRequest {
    std::string Method;
    std::string Path;
    std::string ContentType;
    std::string Body;
  };

  explicit TOllamaStandIn(std::uint16_t port = 0, const std::string &host = "127.0.0.1");
  // Releases the requests it holds unanswered and stops.
  ~TOllamaStandIn();
  TOllamaStandIn(const TOllamaStandIn &) = delete;
  TOllamaStandIn &operator=(const TOllamaStandIn &) = delete;

  std::uint16_t Port() const { return FPort; }

  // The installed models (a name without ":tag" means ":latest").
  void SetModels(std::vector<std::string> names);
  // Waits this long before every answer, as a real server loading a model.
  void SetDelay(std::chrono::milliseconds delay);
  // Answers the next request with this status and an error body.
  void FailOnce(int status = 500);
  // Answers every request with status 200 and this body, whatever it asked.
  void AnswerWith(std::string body);
  // Answers as the real server again.
  void AnswerNormally();
  // Pads every generated text with blanks to this many bytes.
  void SetAnswerBytes(std::size_t bytes);
  // Takes every request and never answers it (until destroyed or released).
  void Hang();
  // Holds back the requests whose body holds text until it is released,
  // answering the others: a slow model load, or answers out of order.
  void HangWhen(std::string text);
  // Answers the requests held for text (for any reason when text is empty)
  // and holds those no more.
  void Release(const std::string &text = {});
  // Called with every request as it arrives, on the server's thread.
  void SetOnRequest(std::function<void(const TRequest &)> onRequest);
  // Called with every request once its answer has been sent.
  void SetOnAnswered(std::function<void(const TRequest &)> onAnswered);

  std::vector<TRequest> Requests() const;
  std::size_t RequestCount() const;
  // True once count requests have arrived, false after timeout.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  // The stand-in's translation of a text. A prompt that quotes its text
  // ('Please translate the following "hi" into Japanese.') has only the
  // quoted part translated.
  static std::string Translate(const std::string &text);

private:
  struct TBehaviour;
  using TJson = nlohmann::ordered_json;
  void Route();
  TJson Tags() const;
  // 200, or the status and body of the error the real server gives.
  int CheckModel(const TJson &body, std::string &error) const;
  std::string Answer(const std::string &question) const;
  TJson Generate(const TJson &body) const;
  TJson Chat(const TJson &body) const;
  // Records the request and applies the misbehaviours; true when it has
  // answered already.
  bool Intercept(const std::string &method, const std::string &path, const std::string &contentType,
                 const std::string &body, int &status, std::string &reply);

  std::unique_ptr<httplib::Server> FServer;
  std::thread FListener;
  std::uint16_t FPort = 0;
  mutable std::mutex FMutex;
  mutable std::condition_variable FChanged;
  std::unique_ptr<TBehaviour> FBehaviour;
  std::vector<TRequest> FRequests;
  bool FStopping = false;
};

// A port of 127.0.0.1 where nothing listens for as long as this object
// lives: it is bound, so no one else takes it, and refuses connections.
class TClosedPort {
public:
  TClosedPort();
  ~TClosedPort();
  TClosedPort(const TClosedPort &) = delete;
  TClosedPort &operator=(const TClosedPort &) = delete;
  std::uint16_t Port() const { return FPort; }

private:
  int FFd = -1;
  std::uint16_t FPort = 0;
};
