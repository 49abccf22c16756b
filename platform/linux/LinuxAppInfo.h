#pragma once

#include "platform/AppInfo.h"

namespace platform::linux_impl {

// Folders and version of the running program. The folders are worked out once,
// when the object is made.
class TLinuxAppInfo final : public IAppInfo {
public:
  // Empty arguments mean: the folder of /proc/self/exe, $XDG_CONFIG_HOME (or
  // ~/.config) and $HOME (or the password database). Tests pass their own.
  // A settings folder, when given (an absolute path), is the program folder
  // whatever the others say: a second profile, or a test's own folder.
  explicit TLinuxAppInfo(const std::u16string &executableFolder = {},
                         const std::u16string &configHome = {},
                         const std::u16string &homeFolder = {},
                         const std::u16string &settingsFolder = {});

  std::u16string ProgramFolder() const override { return FProgramFolder; }
  std::array<std::uint16_t, 4> FileVersion() const override;
  std::u16string AppDataFolder() const override { return FHomeFolder; }
  std::u16string CommonStartMenuFolder() const override;

private:
  std::u16string FProgramFolder;
  std::u16string FHomeFolder;
};

} // namespace platform::linux_impl
