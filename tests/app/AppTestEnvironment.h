#pragma once

#include <optional>
#include <string>

#include "Lib/uStrUtils.h"
#include "app/uQtMainThread.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxAppInfo.h"
#include "platform/linux/LinuxChangeNotification.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxLocale.h"
#include "settings/uSetup.h"
#include "speech/uSpSpeechLib.h"
#include "speech/uSpeech.h"
#include "tests/fakes/FakeServices.h"
#include "tests/fakes/ModuleState.h"
#include "tests/fakes/TempFolder.h"
#include "text/uTransList.h"

// What the main window needs around it: the real locale, program folder and
// clock; a desktop appearance the test controls, a shell, speech engines and
// other programs' windows that record.
// The settings and the device list start fresh; the program folder is an
// empty temporary folder, so no Setup.ini is read.
struct AppTestEnvironment {
  explicit AppTestEnvironment(const std::string &localeName = "en_US.UTF-8",
                              std::optional<bool> light = true)
      : AppInfo(FromPath(Folder.Path()), Folder.File("config"), Folder.File("home")),
        Locale(localeName) {
    Fakes.Appearance = FakeAppearance(light);
    platform::Services.AppInfo = &AppInfo;
    platform::Services.Clock = &Clock;
    platform::Services.Locale = &Locale;
    ResetModuleState();
  }
  ~AppTestEnvironment() { ResetModuleState(); }

  FakeServices Fakes; // first, so the services it put back are restored last
  TempFolder Folder;
  platform::linux_impl::TLinuxAppInfo AppInfo;
  platform::linux_impl::TLinuxLocale Locale;
  platform::linux_impl::TLinuxClock Clock;
  FakeAppearance &Appearance = Fakes.Appearance;
  FakeShell &Shell = Fakes.Shell;
  FakeSpeechEngines &SpeechEngines = Fakes.SpeechEngines;
  FakeWindows &Windows = Fakes.Windows;
};

// What reading aloud needs on top: the real inotify watch, the hand-over
// served by the Qt event loop, and one recording English voice; the device
// list and the dictionary are built as at program start.
struct ReadingEnvironment : AppTestEnvironment {
  ReadingEnvironment() {
    platform::Services.ChangeNotifier = &Notifier;
    platform::Services.MainThread = MainThread.Queue();
    SpeechEngines.HasFirst = false;
    SpeechEngines.Second.VoiceList = {{u"English", u"eSpeak NG English (en-US)"}};
    SapiLoadVoices();
    BuildSpeechItems();
    LoadDictionary();
  }

  platform::linux_impl::TLinuxChangeNotifier Notifier;
  TQtMainThread MainThread;
};
