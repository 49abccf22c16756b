#pragma once

#include <chrono>

#include "app/uQtMainThread.h"
#include "llm/uOllama.h"
#include "llm/uOllamaThreads.h"
#include "platform/MainThread.h"
#include "platform/linux/LinuxHttpClient.h"
#include "speech/uSpSpeechLib.h"
#include "speech/uSpeech.h"
#include "tests/app/AppTestEnvironment.h"
#include "tests/fakes/OllamaStandIn.h"

// What the settings dialog needs around it: the hand-over served by the Qt
// event loop, the real HTTP client and the stand-in language-model server
// (its models "gemma2:2b" and "llama3.2:latest"), two recording voices of
// one engine with two outputs (devices 0 "English" and 1 "German") and
// Bouyomi-chan (device 2). The home folder is a temporary one, for the
// viewers' folders.
struct SetupDialogEnvironment : AppTestEnvironment {
  explicit SetupDialogEnvironment(const std::string &localeName = "en_US.UTF-8",
                                  std::optional<bool> light = true)
      : AppTestEnvironment(localeName, light) {
    platform::Services.MainThread = MainThread.Queue();
    platform::Services.HttpClient = &Http;
    SetOllamaPort(Server.Port());
    SpeechEngines.HasFirst = false;
    SpeechEngines.Second.VoiceList = {{u"en", u"English"}, {u"de", u"German"}};
    SpeechEngines.Second.Outputs = {u"Speakers", u"Headphones"};
    SapiLoadVoices();
    BuildSpeechItems();
    SpeechItems.push_back({u"BouyomiChan", TSpeechType::stBouyomi, 0, true});
  }
  // Fetches still going end before the queue and the HTTP client go.
  ~SetupDialogEnvironment() {
    AbortOllamaThreads();
    MainThread.Queue()->Close();
    WaitForOllamaThreads(std::chrono::seconds(5));
    SetOllamaPort(OllamaDefaultPort);
  }

  TQtMainThread MainThread;
  platform::linux_impl::TLinuxHttpClient Http;
  TOllamaStandIn Server;
};
