#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::linux_impl {

// Where a started program's standard streams go and where it starts.
struct TSpawnOptions {
  int Input = -1;            // a descriptor for its standard input; -1: /dev/null
  int Output = -1;           // for its standard output; -1: ours
  bool QuietErrors = false;  // its standard error to /dev/null instead of ours
  std::string WorkingFolder; // empty: ours
  bool SearchPath = false;   // look the program up on PATH
};

// Starts a program without a shell, in a session of its own so that it
// outlives a terminal we were started from, with no descriptor of ours but
// the ones named (a library's socket may lack close-on-exec). Returns its
// process id, 0 when it could not be started; the caller reaps it.
pid_t SpawnProgram(const std::vector<std::string> &arguments, const TSpawnOptions &options);

} // namespace platform::linux_impl
