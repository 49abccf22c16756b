#include "platform/linux/LinuxWine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Lib/uStrUtils.h"
#include "platform/linux/LinuxProcess.h"
#include "platform/win/HelperProtocol.h"

namespace platform::linux_impl {

namespace {

using TClock = std::chrono::steady_clock;

constexpr char kHelperName[] = "murmelo-wine-helper.exe";

bool IsExecutable(const std::string &path) {
  std::error_code ec;
  return !path.empty() && access(path.c_str(), X_OK) == 0 &&
         !std::filesystem::is_directory(path, ec);
}

std::string OnPath(const std::string &name) {
  const char *path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (!folder.empty() && IsExecutable(folder + "/" + name))
      return folder + "/" + name;
  }
  return {};
}

std::string WineLoader() {
  for (const std::string &candidate : {OnPath("wine64"), std::string("/usr/lib/wine/wine64"),
                                       OnPath("wine"), std::string("/usr/lib/wine/wine")})
    if (IsExecutable(candidate))
      return candidate;
  return {};
}

std::string HelperProgram() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Beside the program in a build tree; in an installed tree, in its
  // libexec folder, found from the program's own folder.
  const std::string candidates[] = {
      ec ? std::string() : (self.parent_path() / kHelperName).string(),
      ec ? std::string()
         : (self.parent_path() / MURMELO_HELPER_FROM_BINDIR / kHelperName).string()};
  for (const auto &candidate : candidates)
    if (!candidate.empty() && std::filesystem::is_regular_file(candidate, ec))
      return candidate;
  return {};
}

int RemainingMs(TClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

std::u16string WinePrefixFolder(const std::u16string &home) {
  const char *prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && prefix[0] == '/')
    return Utf8ToUtf16(prefix);
  return (home == u"/" ? std::u16string() : home) + u"/.wine";
}

std::optional<std::u16string> WinePathOf(const std::string &prefix, const std::u16string &path) {
  std::error_code ec;
  const auto file = std::filesystem::weakly_canonical(ToPath(path), ec);
  if (ec || !file.is_absolute())
    return std::nullopt;
  const std::filesystem::path devices = std::filesystem::path(prefix) / "dosdevices";
  std::string best;
  size_t bestDepth = 0;
  std::filesystem::path bestRest;
  for (const auto &entry : std::filesystem::directory_iterator(devices, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0])))
      continue;
    const auto root = std::filesystem::weakly_canonical(entry.path(), ec);
    if (ec)
      continue;
    // The drive holds the file when its folder is a leading part of the
    // file's path; the deepest such folder names it.
    auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    const auto depth = static_cast<size_t>(std::distance(root.begin(), root.end()));
    if (rootEnd != root.end() || (!best.empty() && depth <= bestDepth))
      continue;
    best = name;
    bestDepth = depth;
    bestRest.clear();
    for (; fileAt != file.end(); ++fileAt)
      bestRest /= *fileAt;
  }
  if (best.empty())
    return std::nullopt;
  std::u16string windows = Utf8ToUtf16(best);
  windows[0] = static_cast<char16_t>(std::toupper(windows[0]));
  for (const auto &part : bestRest)
    windows += u"\\" + FromPath(part);
  return windows.size() == 2 ? windows + u"\\" : windows;
}

TWineSetup FindWineSetup(const std::u16string &home, const std::string &helperProgram) {
  TWineSetup setup;
  setup.Prefix = Utf16ToUtf8(WinePrefixFolder(home));
  const std::string loader = WineLoader();
  const std::string helper = helperProgram.empty() ? HelperProgram() : helperProgram;
  if (!loader.empty() && !helper.empty())
    setup.Command = {loader, helper};
  return setup;
}

TWineHelper::TWineHelper(TWineSetup setup, TWineLimits limits)
    : FSetup(std::move(setup)), FLimits(limits) {}

TWineHelper::~TWineHelper() { Stop(); }

// Only a prefix that exists is used: starting Wine without one would create
// one, which takes long and is not ours to do.
bool TWineHelper::Usable() const {
  std::error_code ec;
  return !FSetup.Command.empty() &&
         std::filesystem::exists(std::filesystem::path(FSetup.Prefix) / "system.reg", ec);
}

void TWineHelper::Start() {
  if (FPid != 0 || TClock::now() < FRetryAfter || !Usable())
    return;
  int input[2], output[2];
  if (pipe2(input, O_CLOEXEC) != 0)
    return;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return;
  }
  TSpawnOptions options;
  options.Input = input[0];
  options.Output = output[1];
  options.QuietErrors = true; // Wine's own notes would only clutter the terminal
  const pid_t pid = SpawnProgram(FSetup.Command, options);
  close(input[0]);
  close(output[1]);
  if (pid == 0) {
    close(input[1]);
    close(output[0]);
    FRetryAfter = TClock::now() + FLimits.CoolDown;
    return;
  }
  fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
  FPid = pid;
  FInput = input[1];
  FOutput = output[0];
  FGreeted = false;
  FBuffer.clear();
  FStartedAt = TClock::now();
}

void TWineHelper::ReapIfEnded() {
  if (FPid == 0)
    return;
  int status = 0;
  if (waitpid(FPid, &status, WNOHANG) == FPid) {
    FPid = 0;
    Close();
  }
}

void TWineHelper::Close() {
  if (FInput >= 0)
    close(FInput);
  if (FOutput >= 0)
    close(FOutput);
  FInput = FOutput = -1;
  if (FPid != 0) {
    kill(FPid, SIGKILL);
    int status = 0;
    while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  FPid = 0;
  FGreeted = false;
  FBuffer.clear();
}

void TWineHelper::Fail() {
  Close();
  FRetryAfter = TClock::now() + FLimits.CoolDown;
}

void TWineHelper::Stop() {
  if (FPid == 0)
    return;
  // Without its input the helper ends by itself; give it half a second.
  close(FInput);
  FInput = -1;
  const auto deadline = TClock::now() + std::chrono::milliseconds(500);
  int status = 0;
  while (TClock::now() < deadline) {
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FPid = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Close();
}

bool TWineHelper::WriteLine(const std::string &line, TClock::time_point deadline) {
  // A helper that is gone must not end us with SIGPIPE: the signal is held
  // back while we write and taken off again if it came.
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  size_t done = 0;
  bool broken = false;
  while (done < line.size() && !broken) {
    const ssize_t n = write(FInput, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd waiting{FInput, POLLOUT, 0};
      broken = poll(&waiting, 1, RemainingMs(deadline)) <= 0;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      broken = true;
      FEnded = errno == EPIPE;
      if (FEnded) {
        const timespec none{};
        sigtimedwait(&pipeSignal, nullptr, &none);
      }
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return !broken;
}

std::optional<std::string> TWineHelper::ReadLine(TClock::time_point deadline) {
  for (;;) {
    const size_t end = FBuffer.find('\n');
    if (end != std::string::npos) {
      std::string line = FBuffer.substr(0, end);
      FBuffer.erase(0, end + 1);
      return line;
    }
    pollfd waiting{FOutput, POLLIN, 0};
    const int ready = poll(&waiting, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return std::nullopt;
    char bytes[4096];
    const ssize_t n = read(FOutput, bytes, sizeof(bytes));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      FEnded = true;
      return std::nullopt;
    }
    FBuffer.append(bytes, static_cast<size_t>(n));
  }
}

std::optional<std::vector<std::u16string>>
TWineHelper::Ask(const std::vector<std::u16string> &request) {
  // A helper that ended since the last request (Wine's server was stopped,
  // say) is noticed only now, perhaps by the broken pipe: then one new
  // helper is tried at once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ReapIfEnded();
    Start();
    if (FPid == 0)
      return std::nullopt;
    const bool wasRunning = FGreeted;
    if (!FGreeted) {
      const auto greeting = ReadLine(FStartedAt + FLimits.Start);
      if (!greeting || *greeting != helper::kHelperGreeting)
        break;
      FGreeted = true;
    }
    FEnded = false;
    const auto deadline = TClock::now() + FLimits.Exchange;
    if (WriteLine(helper::EncodeLine(request), deadline)) {
      if (const auto answer = ReadLine(deadline))
        return helper::DecodeLine(*answer);
    }
    if (!FEnded || !wasRunning)
      break;
    Close();
  }
  Fail();
  return std::nullopt;
}

} // namespace platform::linux_impl
