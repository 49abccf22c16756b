#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/linux/LinuxWine.h"

// A Wine of the tests' own, paid for once per test program: a private Xvfb
// display, a private Wine prefix (made on the first run and kept in the build
// folder) and its Wine server, kept running until the environment ends; the
// stand-in Windows programs built from tests/wine/standins. Sets DISPLAY and
// WINEPREFIX for this process, so everything it starts (our helper too) uses
// them. Without Wine, Xvfb or the stand-ins, Available() is false and
// Reason() says what is missing.
class TWineTestEnvironment {
public:
  TWineTestEnvironment();
  ~TWineTestEnvironment();
  TWineTestEnvironment(const TWineTestEnvironment &) = delete;
  TWineTestEnvironment &operator=(const TWineTestEnvironment &) = delete;

  bool Available() const { return FReason.empty(); }
  const std::string &Reason() const { return FReason; }

  // How the program's Wine helper is started here.
  platform::linux_impl::TWineSetup HelperSetup() const;
  const std::filesystem::path &Prefix() const { return FPrefix; }

  // A copy of a stand-in (StandInVoiceroidEx...) under the given file name
  // in a folder of its own; it records into name.log beside it.
  std::filesystem::path StandIn(const std::string &standIn, const std::string &name);
  // Starts a Windows program under Wine, not waiting for it.
  void Launch(const std::filesystem::path &program, const std::vector<std::string> &arguments);
  // Runs a Windows program under Wine to its end; its exit code.
  int Run(const std::filesystem::path &program, const std::vector<std::string> &arguments);
  // The lines a stand-in recorded, once there are at least count of them or
  // the time is up.
  std::vector<std::string> Recorded(const std::filesystem::path &program, size_t count,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The path Windows programs in the prefix know a Linux file by.
  std::string WindowsPath(const std::filesystem::path &path) const;
  // Ends the Wine server and every Windows program in the prefix.
  void StopWine();
  void StartWine();

private:
  bool StartDisplay();
  bool MakePrefix();

  std::string FReason;
  std::string FLoader, FServer, FHelper;
  std::filesystem::path FPrefix, FFolder;
  pid_t FDisplay = 0;
  std::vector<pid_t> FLaunched;
  int FCopies = 0;
};
