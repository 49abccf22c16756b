// murmelo-llm-standin: the tests' stand-in language-model server as a
// program, so that translation can be tried without a real server. It
// listens where the program looks (127.0.0.1:11434) and "translates" a text
// into capitals between brackets.

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fakes/OllamaStandIn.h"

namespace {

const char *const kUsage =
    "usage: murmelo-llm-standin [--host ADDRESS] [--port N] [--models a,b,...]\n"
    "                           [--delay MS] [--answer-bytes N] [--fail-once]\n"
    "                           [--garbage] [--hang]\n"
    "Answers as a language-model server on ADDRESS:N (127.0.0.1:11434) until\n"
    "interrupted. --delay waits before every answer, --answer-bytes pads the\n"
    "answers, --fail-once answers the first request with status 500, --garbage\n"
    "answers every request with text that is no JSON, --hang never answers.\n";

std::vector<std::string> SplitCommas(const std::string &text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty())
      parts.push_back(part);
  return parts;
}

} // namespace

int main(int argc, char **argv) {
  std::string host = "127.0.0.1";
  unsigned long port = 11434;
  std::vector<std::string> models;
  long delayMs = 0;
  unsigned long answerBytes = 0;
  bool failOnce = false, garbage = false, hang = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--host" && hasValue)
      host = argv[++i];
    else if (option == "--port" && hasValue)
      port = std::strtoul(argv[++i], nullptr, 10);
    else if (option == "--models" && hasValue)
      models = SplitCommas(argv[++i]);
    else if (option == "--delay" && hasValue)
      delayMs = std::strtol(argv[++i], nullptr, 10);
    else if (option == "--answer-bytes" && hasValue)
      answerBytes = std::strtoul(argv[++i], nullptr, 10);
    else if (option == "--fail-once")
      failOnce = true;
    else if (option == "--garbage")
      garbage = true;
    else if (option == "--hang")
      hang = true;
    else {
      std::cerr << kUsage;
      return option == "--help" ? 0 : 2;
    }
  }
  if (port == 0 || port > 65535) {
    std::cerr << kUsage;
    return 2;
  }

  // Signals are taken by sigwait below, not by a handler.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    TOllamaStandIn server(static_cast<std::uint16_t>(port), host);
    if (!models.empty())
      server.SetModels(models);
    server.SetDelay(std::chrono::milliseconds(delayMs));
    server.SetAnswerBytes(answerBytes);
    if (failOnce)
      server.FailOnce(500);
    if (garbage)
      server.AnswerWith("this is no JSON");
    if (hang)
      server.Hang();
    server.SetOnRequest([](const TOllamaStandIn::TRequest &request) {
      std::cout << request.Method << ' ' << request.Path << ' ' << request.Body.size() << " bytes"
                << std::endl;
    });
    std::cout << "listening on http://" << host << ':' << server.Port() << "/api/" << std::endl;
    int signal = 0;
    sigwait(&signals, &signal);
    std::cout << "stopping" << std::endl;
  } catch (const std::exception &error) {
    std::cerr << "murmelo-llm-standin: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
