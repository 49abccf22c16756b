#include "platform/linux/LinuxProcess.h"

#include <fcntl.h>
#include <spawn.h>

extern char **environ;

namespace platform::linux_impl {

pid_t SpawnProgram(const std::vector<std::string> &arguments, const TSpawnOptions &options) {
  if (arguments.empty())
    return 0;
  std::vector<char *> argv;
  for (const auto &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (options.Input >= 0)
    posix_spawn_file_actions_adddup2(&actions, options.Input, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (options.Output >= 0)
    posix_spawn_file_actions_adddup2(&actions, options.Output, 1);
  if (options.QuietErrors)
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!options.WorkingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.WorkingFolder.c_str());
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = options.SearchPath
                     ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ)
                     : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc == 0 ? pid : 0;
}

} // namespace platform::linux_impl
