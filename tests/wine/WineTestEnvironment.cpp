#include "tests/wine/WineTestEnvironment.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Lib/uStrUtils.h"
#include "platform/linux/LinuxProcess.h"

namespace lx = platform::linux_impl;
namespace fs = std::filesystem;

namespace {

int Wait(pid_t pid) {
  if (pid == 0)
    return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t SpawnQuiet(const std::vector<std::string> &arguments, int output = -1) {
  lx::TSpawnOptions options;
  options.Output = output;
  options.QuietErrors = true;
  options.SearchPath = true;
  return lx::SpawnProgram(arguments, options);
}

} // namespace

TWineTestEnvironment::TWineTestEnvironment()
    : FHelper(MURMELO_WINE_HELPER), FPrefix(MURMELO_WINE_TEST_PREFIX) {
  char folder[] = "/tmp/murmelo-wine-XXXXXX";
  FFolder = mkdtemp(folder) != nullptr ? fs::path(folder) : fs::temp_directory_path();
  if (!fs::exists(FHelper) || !fs::exists(fs::path(MURMELO_STANDIN_DIR) / "StandInBouyomi.exe")) {
    FReason = "the Win32 programs were not built (no mingw-w64 compiler; scripts/bootstrap "
              "installs g++-mingw-w64-x86-64-posix)";
    return;
  }
  const auto setup = lx::FindWineSetup(u"/", FHelper);
  if (setup.Command.empty()) {
    FReason = "Wine is not installed (scripts/bootstrap installs wine64)";
    return;
  }
  FLoader = setup.Command[0];
  const fs::path server = fs::path(FLoader).parent_path() / "wineserver";
  FServer = fs::exists(server) ? server.string() : "wineserver";
  setenv("WINEPREFIX", FPrefix.c_str(), 1);
  setenv("WINEDEBUG", "-all", 1);
  // No Mono or Gecko installer dialogs, no desktop menu entries for links.
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
  if (!StartDisplay()) {
    FReason = "Xvfb did not start (scripts/bootstrap installs xvfb)";
    return;
  }
  if (!MakePrefix()) {
    FReason = "Wine could not make its prefix " + FPrefix.string();
    return;
  }
  StartWine();
  // The reading programs' launchers a test made before.
  std::error_code ec;
  fs::remove_all(FPrefix / "drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/AHS", ec);
}

TWineTestEnvironment::~TWineTestEnvironment() {
  if (!FLoader.empty())
    StopWine();
  if (FDisplay != 0) {
    kill(FDisplay, SIGTERM);
    Wait(FDisplay);
  }
  std::error_code ec;
  fs::remove_all(FFolder, ec);
}

// The display of a run that crashed is ended first: its number is kept
// beside the prefix.
bool TWineTestEnvironment::StartDisplay() {
  const fs::path pidFile = FPrefix.string() + ".xvfb-pid";
  pid_t old = 0;
  std::string name;
  if ((std::ifstream(pidFile) >> old) && old > 0 &&
      std::getline(std::ifstream("/proc/" + std::to_string(old) + "/comm"), name) && name == "Xvfb")
    kill(old, SIGTERM);
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0)
    return false;
  FDisplay = SpawnQuiet(
      {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"}, pipe[1]);
  close(pipe[1]);
  std::string number;
  pollfd waiting{pipe[0], POLLIN, 0};
  char c = 0;
  while (FDisplay != 0 && poll(&waiting, 1, 10000) == 1 && read(pipe[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(pipe[0]);
  if (number.empty())
    return false;
  fs::create_directories(FPrefix.parent_path());
  std::ofstream(pidFile) << FDisplay;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

bool TWineTestEnvironment::MakePrefix() {
  if (fs::exists(FPrefix / "system.reg"))
    return true;
  fs::create_directories(FPrefix.parent_path());
  Wait(SpawnQuiet({FLoader, "wineboot", "--init"}));
  Wait(SpawnQuiet({FServer, "-w"}));
  return fs::exists(FPrefix / "system.reg");
}

// One server for the whole run, so each Windows program starts at once;
// the server of a run that crashed, with its programs, is ended first.
void TWineTestEnvironment::StartWine() {
  Wait(SpawnQuiet({FServer, "-k"}));
  Wait(SpawnQuiet({FServer, "-p"}));
}

void TWineTestEnvironment::StopWine() {
  Wait(SpawnQuiet({FServer, "-k"}));
  for (const pid_t pid : FLaunched)
    Wait(pid);
  FLaunched.clear();
}

lx::TWineSetup TWineTestEnvironment::HelperSetup() const {
  return {{FLoader, FHelper}, FPrefix.string()};
}

fs::path TWineTestEnvironment::StandIn(const std::string &standIn, const std::string &name) {
  const fs::path folder = FFolder / std::to_string(++FCopies);
  fs::create_directories(folder);
  fs::copy_file(fs::path(MURMELO_STANDIN_DIR) / (standIn + ".exe"), folder / name);
  return folder / name;
}

void TWineTestEnvironment::Launch(const fs::path &program,
                                  const std::vector<std::string> &arguments) {
  std::vector<std::string> command{FLoader, program.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (const pid_t pid = SpawnQuiet(command))
    FLaunched.push_back(pid);
}

int TWineTestEnvironment::Run(const fs::path &program, const std::vector<std::string> &arguments) {
  std::vector<std::string> command{FLoader, program.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return Wait(SpawnQuiet(command));
}

std::vector<std::string> TWineTestEnvironment::Recorded(const fs::path &program, size_t count,
                                                        std::chrono::milliseconds timeout) {
  fs::path record = program;
  record.replace_extension(".log");
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    if (lines.size() >= count || std::chrono::steady_clock::now() >= deadline)
      return lines;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string TWineTestEnvironment::WindowsPath(const fs::path &path) const {
  return Utf16ToUtf8(lx::WinePathOf(FPrefix.string(), FromPath(path)).value_or(u""));
}
