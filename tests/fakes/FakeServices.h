#pragma once

#include <memory>

#include "platform/Platform.h"
#include "tests/fakes/FakeAppInfo.h"
#include "tests/fakes/FakeAppearance.h"
#include "tests/fakes/FakeChangeNotifier.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeLocale.h"
#include "tests/fakes/FakeShell.h"
#include "tests/fakes/FakeSpeechEngine.h"
#include "tests/fakes/FakeTcpClient.h"
#include "tests/fakes/FakeWindows.h"
#include "tests/fakes/PumpedMainThread.h"
#include "tests/fakes/ScopedServices.h"

// One fake of every platform service that has one, installed for the life
// of the object; what was installed before comes back afterwards. A test
// sets the fakes' fields, or puts a real service in platform::Services over
// a fake. Create it on the test thread: that thread is then the program's
// main thread, serving the workers' hand-overs when the test pumps
// MainThread.
struct FakeServices {
  FakeServices() : Scope(All()) {}

  platform::TServices All();

  FakeAppInfo AppInfo;
  FakeAppearance Appearance;
  FakeChangeNotifier ChangeNotifier;
  FakeClock Clock;
  FakeLocale Locale;
  // Shared, as the program's queue is: workers hold it while they run.
  std::shared_ptr<PumpedMainThread> MainThreadQueue = std::make_shared<PumpedMainThread>();
  PumpedMainThread &MainThread = *MainThreadQueue;
  FakeShell Shell;
  FakeSpeechEngines SpeechEngines;
  FakeTcpClient TcpClient;
  FakeWindows Windows;
  ScopedServices Scope; // last: installs the fakes above once they exist
};
