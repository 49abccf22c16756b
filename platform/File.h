#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Reading and replacing files, the one place that talks to the operating
// system about them (the implementation is chosen per system by the build).
// Paths are std::filesystem paths; Lib's ToPath turns the program's UTF-16
// texts into them.

namespace platform {

// A failed file operation. what() names the file and says why, for example
// 'Cannot open file "/home/bob/chat.txt": No such file or directory';
// Reason() is the last part alone, for a caller that words its own message.
class EFileError : public std::runtime_error {
public:
  EFileError(const std::string &action, const std::filesystem::path &path, std::string reason);
  const std::string &Reason() const { return FReason; }

private:
  std::string FReason;
};

// What tells one file from another on its volume: a log rotated away and a
// new one under the same name differ here, a file that grew does not.
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  bool operator==(const TFileIdentity &) const = default;
};

struct TFileInfo {
  std::int64_t Size = 0;
  TFileIdentity Identity;
};

// An open file, for reading only. Opening asks for read access alone, so a
// read-only file, or one another program holds open, can be read. Sizes and
// offsets are 64-bit. Closed by its destructor; movable, not copyable.
class TFile {
public:
  // Throws EFileError when the file cannot be opened.
  static TFile OpenRead(const std::filesystem::path &path);

  TFile(TFile &&other) noexcept;
  TFile &operator=(TFile &&other) noexcept;
  TFile(const TFile &) = delete;
  TFile &operator=(const TFile &) = delete;
  ~TFile();

  const std::filesystem::path &Path() const { return FPath; }
  // Size and identity as they are now (the file may grow while open).
  TFileInfo Info() const;
  // Up to count bytes from offset: fewer when the file ends first (or was
  // cut shorter meanwhile), none at or past its end.
  std::string ReadAt(std::int64_t offset, std::size_t count) const;
  // Everything from the start to the end, however long the file turns out.
  std::string ReadAll() const;

private:
  TFile(std::filesystem::path path, std::intptr_t handle)
      : FPath(std::move(path)), FHandle(handle) {}
  void Close() noexcept;

  std::filesystem::path FPath;
  std::intptr_t FHandle = -1; // the system's handle of the open file
};

// Size and identity of the regular file at path (links followed), or nullopt
// when there is none or it cannot be examined.
std::optional<TFileInfo> QueryFile(const std::filesystem::path &path);

// Replaces the whole content of the file at path so that at every moment,
// even if the program is killed or the machine stops, the file holds either
// its old content or the new one, never a mix. The bytes go to a temporary
// file beside it ("<name>.tmp-XXXXXX") that is flushed to disk and then
// renamed over it. A link stays a link: the file it points to is replaced.
// A missing parent folder is created. The replaced file keeps its
// permissions; a new one gets what the user's umask allows. Temporary files
// of earlier saves of this file that were killed midway are removed (never
// one a live save is still writing). Throws EFileError naming path; the old
// content then stays and no temporary file is left.
void ReplaceFileContent(const std::filesystem::path &path, std::string_view bytes);

} // namespace platform
