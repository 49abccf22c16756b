// platform/File.h on POSIX systems.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/File.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::string_view kTempAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTempSuffixLength = 6;

[[noreturn]] void Fail(const std::string &action, const fs::path &path, int err) {
  throw EFileError(action, path, std::strerror(err));
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

TFileIdentity IdentityOf(const struct stat &st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// A descriptor closed with its owner.
class TDescriptor {
public:
  explicit TDescriptor(int fd = -1) : FFd(fd) {}
  ~TDescriptor() {
    if (FFd >= 0)
      close(FFd);
  }
  TDescriptor(const TDescriptor &) = delete;
  TDescriptor &operator=(const TDescriptor &) = delete;
  int Get() const { return FFd; }

private:
  int FFd;
};

// The temporary file of one save: "<name>.tmp-XXXXXX" beside the file. It
// holds an exclusive lock (flock) while it exists under that name, which
// tells a later save that a live save is still writing it; the kernel drops
// the lock when the process dies, so a killed save's file is free to go.
class TTempFile {
public:
  TTempFile(const fs::path &target, const fs::path &reportedPath) {
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = target.string();
      name += kTempInfix;
      for (std::size_t i = 0; i < kTempSuffixLength; ++i)
        name += kTempAlphabet[entropy() % kTempAlphabet.size()];
      // Created as 0666 so that the user's umask (and a folder's default
      // ACL) decide, as for any new file.
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (fd < 0) {
        if (errno == EEXIST || errno == EINTR)
          continue;
        Fail("Cannot write file", reportedPath, errno);
      }
      FFd = fd;
      FName = name;
      // A save in another process may have taken this file for a killed
      // one's between its creation and the lock, and removed it: try again.
      // (A volume without locks saves all the same, only less guarded.)
      while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
      struct stat own {};
      struct stat named {};
      if (fstat(fd, &own) == 0 && lstat(name.c_str(), &named) == 0 &&
          IdentityOf(own) == IdentityOf(named))
        return;
      Discard();
    }
    Fail("Cannot write file", reportedPath, EEXIST);
  }
  ~TTempFile() { Discard(); }
  TTempFile(const TTempFile &) = delete;
  TTempFile &operator=(const TTempFile &) = delete;

  int Fd() const { return FFd; }
  const std::string &Name() const { return FName; }
  // The file now has its final name: nothing to remove any more.
  void Renamed() { FName.clear(); }

private:
  void Discard() noexcept {
    if (!FName.empty())
      unlink(FName.c_str());
    if (FFd >= 0)
      close(FFd);
    FFd = -1;
    FName.clear();
  }

  int FFd = -1;
  std::string FName;
};

bool IsTempNameOf(const std::string &candidate, const std::string &targetName) {
  if (candidate.size() != targetName.size() + kTempInfix.size() + kTempSuffixLength ||
      !candidate.starts_with(targetName) ||
      std::string_view(candidate).substr(targetName.size(), kTempInfix.size()) != kTempInfix)
    return false;
  for (std::size_t i = targetName.size() + kTempInfix.size(); i < candidate.size(); ++i)
    if (kTempAlphabet.find(candidate[i]) == std::string_view::npos)
      return false;
  return true;
}

// Removes what saves of target killed midway left behind: files of our own
// naming only, and only those whose lock nobody holds. Best effort: what
// cannot be examined stays.
void RemoveStaleTempFiles(const fs::path &target) {
  const std::string targetName = target.filename().string();
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const fs::path candidate = it->path();
    if (!IsTempNameOf(candidate.filename().string(), targetName))
      continue;
    const TDescriptor fd(
        open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat opened {};
    struct stat named {};
    if (fd.Get() < 0 || fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    // Still the file we locked under that name (not renamed into place since).
    if (lstat(candidate.c_str(), &named) == 0 && IdentityOf(opened) == IdentityOf(named))
      unlink(candidate.c_str());
  }
}

void WriteAll(int fd, std::string_view bytes, const fs::path &reportedPath) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      Fail("Cannot write file", reportedPath, errno);
    done += static_cast<std::size_t>(n);
  }
}

} // namespace

TFile TFile::OpenRead(const fs::path &path) {
  int fd;
  do
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    Fail("Cannot open file", path, errno);
  return TFile(path, fd);
}

TFile::TFile(TFile &&other) noexcept
    : FPath(std::move(other.FPath)), FHandle(std::exchange(other.FHandle, -1)) {}

TFile &TFile::operator=(TFile &&other) noexcept {
  if (this != &other) {
    Close();
    FPath = std::move(other.FPath);
    FHandle = std::exchange(other.FHandle, -1);
  }
  return *this;
}

TFile::~TFile() { Close(); }

void TFile::Close() noexcept {
  if (FHandle >= 0)
    close(Descriptor(FHandle));
  FHandle = -1;
}

TFileInfo TFile::Info() const {
  struct stat st {};
  if (fstat(Descriptor(FHandle), &st) != 0)
    Fail("Cannot read file", FPath, errno);
  return {static_cast<std::int64_t>(st.st_size), IdentityOf(st)};
}

std::string TFile::ReadAt(std::int64_t offset, std::size_t count) const {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = pread(Descriptor(FHandle), bytes.data() + done, count - done,
                            static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      Fail("Cannot read file", FPath, errno);
    if (n == 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

std::string TFile::ReadAll() const {
  // The size is a hint only: files of /proc say 0, a log may grow meanwhile.
  std::string bytes;
  std::size_t chunk = static_cast<std::size_t>(Info().Size) + 1;
  for (;;) {
    std::string more = ReadAt(static_cast<std::int64_t>(bytes.size()), chunk);
    if (more.empty())
      return bytes;
    bytes += more;
    chunk = 64 * 1024;
  }
}

std::optional<TFileInfo> QueryFile(const fs::path &path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return TFileInfo{static_cast<std::int64_t>(st.st_size), IdentityOf(st)};
}

void ReplaceFileContent(const fs::path &path, std::string_view bytes) {
  fs::path target = path;
  std::error_code ec;
  // A user who links Setup.ini elsewhere keeps the link: the file it points
  // to is the one replaced.
  if (fs::is_symlink(target, ec))
    if (auto real = fs::canonical(target, ec); !ec)
      target = real;
  if (target.has_parent_path())
    fs::create_directories(target.parent_path(), ec);
  RemoveStaleTempFiles(target);

  TTempFile temp(target, path);
  WriteAll(temp.Fd(), bytes, path);
  // The replaced file's permissions carry over (best effort: some volumes
  // have none to set).
  struct stat old {};
  if (stat(target.c_str(), &old) == 0)
    (void)fchmod(temp.Fd(), old.st_mode & 07777);
  if (fsync(temp.Fd()) != 0)
    Fail("Cannot write file", path, errno);
  // Renamed while still open and locked: until the name is gone no other
  // save may take the file for a killed one's.
  if (rename(temp.Name().c_str(), target.c_str()) != 0)
    Fail("Cannot write file", path, errno);
  temp.Renamed();
}

} // namespace platform
