#pragma once

#include "platform/Shell.h"

namespace platform::win {

// Starting documents, programs and shell links through the Windows shell:
// the Windows implementation, and what the Wine helper runs for the Linux
// program. COM must be initialised on the calling thread.
class TWin32Shell final : public IShell {
public:
  void OpenURL(const std::u16string &address) override;
  void RunFile(const std::u16string &path) override;
  // Resolves the link (its raw target path, arguments and working folder)
  // and starts the target. Throws std::runtime_error carrying the failing
  // result code when the link cannot be loaded or read.
  void RunShortcut(const std::u16string &path) override;
};

} // namespace platform::win
