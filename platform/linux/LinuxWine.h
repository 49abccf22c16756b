#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::linux_impl {

// How the Windows programs running under Wine are reached: the command that
// starts our helper (platform/win/WineHelper.cpp) under Wine, and the Wine
// prefix they run in.
struct TWineSetup {
  std::vector<std::string> Command; // empty: no Wine or no helper here
  std::string Prefix;               // Wine is used only while this prefix exists
};

// The user's Wine prefix: $WINEPREFIX when it is an absolute path, else
// .wine in the home folder.
std::u16string WinePrefixFolder(const std::u16string &home);

// The Wine loader (wine64 or wine on PATH, else Wine's own folder) with the
// helper program: the given one, else the one beside our executable, else
// the installed one; an empty command when either is missing. The prefix
// is WinePrefixFolder(home).
TWineSetup FindWineSetup(const std::u16string &home, const std::string &helperProgram = {});

// The name Windows programs in the prefix know a Linux file by: the drive
// of the prefix (dosdevices/) whose folder holds the file, then the rest of
// the path; nothing when no drive holds it.
std::optional<std::u16string> WinePathOf(const std::string &prefix, const std::u16string &path);

// How long the helper may take: to greet after its start (Wine may have to
// start its server first), to answer one request; and how long after a
// failure no new helper is started, so a broken Wine costs one wait, not
// one per request.
struct TWineLimits {
  std::chrono::milliseconds Start{15000};
  std::chrono::milliseconds Exchange{3000};
  std::chrono::milliseconds CoolDown{10000};
};

// The helper process and the conversation with it (HelperProtocol.h).
// Started on first use (or by Start, without waiting for it), kept until
// Stop or the object's end. Every exchange has a time limit: a helper that
// hangs or misbehaves is killed and the request answered with nothing, so
// the caller behaves as if no window were there. A helper that ended
// between requests is started again. Main thread only.
class TWineHelper {
public:
  explicit TWineHelper(TWineSetup setup, TWineLimits limits = {});
  ~TWineHelper();
  TWineHelper(const TWineHelper &) = delete;
  TWineHelper &operator=(const TWineHelper &) = delete;

  // The answer's fields; nothing when there is no helper to ask or it did
  // not answer in time.
  std::optional<std::vector<std::u16string>> Ask(const std::vector<std::u16string> &request);

  // WinePathOf in this helper's prefix.
  std::optional<std::u16string> WindowsPath(const std::u16string &path) const {
    return WinePathOf(FSetup.Prefix, path);
  }

  // Starts the helper unless it runs; returns without waiting for it.
  void Start();
  // Ends the helper: closes its input, gives it a moment to end, then kills it.
  void Stop();

  // The running helper's process id, 0 when none runs.
  pid_t Pid() const { return FPid; }

private:
  bool Usable() const;
  void ReapIfEnded();
  void Fail();
  void Close();
  bool WriteLine(const std::string &line, std::chrono::steady_clock::time_point deadline);
  std::optional<std::string> ReadLine(std::chrono::steady_clock::time_point deadline);

  TWineSetup FSetup;
  TWineLimits FLimits;
  pid_t FPid = 0;
  int FInput = -1;  // our end of the helper's standard input
  int FOutput = -1; // our end of its standard output
  bool FGreeted = false;
  bool FEnded = false; // the last read or write found the helper gone
  std::string FBuffer; // bytes read past the last full line
  std::chrono::steady_clock::time_point FStartedAt, FRetryAfter;
};

} // namespace platform::linux_impl
