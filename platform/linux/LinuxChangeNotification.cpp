#include "platform/linux/LinuxChangeNotification.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

#include "Lib/uStrUtils.h"

namespace platform::linux_impl {

namespace {

// Writes (IN_MODIFY also covers truncation), new files and files moved in,
// and the events that say the folder itself is gone.
constexpr std::uint32_t WatchMask = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// In the parent of a missing folder: what may bring the next folder of its
// path into being, or make it watchable.
constexpr std::uint32_t CreationMask =
    IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t GoneMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

std::u16string ErrorText(int error) { return Utf8ToUtf16(std::strerror(error)); }

class TLinuxChangeNotification final : public IChangeNotification {
public:
  TLinuxChangeNotification(int fd, int wakeFd) : FFd(fd), FWakeFd(wakeFd) {}
  // Closing an inotify instance waits for the kernel's grace period (10 ms
  // and more), and the folder watch is freed by Stop on the main thread: the
  // descriptors are closed on a thread of their own, which nobody waits for.
  ~TLinuxChangeNotification() override {
    const int fd = FFd, wakeFd = FWakeFd;
    const auto closeBoth = [fd, wakeFd] {
      close(fd);
      close(wakeFd);
    };
    try {
      std::thread(closeBoth).detach();
    } catch (...) {
      closeBoth();
    }
  }
  TLinuxChangeNotification(const TLinuxChangeNotification &) = delete;
  TLinuxChangeNotification &operator=(const TLinuxChangeNotification &) = delete;

  // Watches path; only events about the entry called name count when name
  // is not empty. Returns 0 or the error number.
  int Add(const std::filesystem::path &path, std::uint32_t mask, std::string name = {}) {
    if (inotify_add_watch(FFd, path.c_str(), mask) < 0)
      return errno;
    FName = std::move(name);
    return 0;
  }

  TChangeWait Wait(int timeoutMs) override {
    if (FBroken)
      return TChangeWait::Error;
    // The wake-up first, so that a stop is not held up by a busy folder.
    pollfd p[2] = {{FWakeFd, POLLIN, 0}, {FFd, POLLIN, 0}};
    const int n = poll(p, 2, timeoutMs < 0 ? -1 : timeoutMs);
    if (n == 0 || (n < 0 && errno == EINTR))
      return TChangeWait::Timeout;
    if (n < 0)
      return Broken();
    if (p[0].revents & POLLIN) {
      std::uint64_t count = 0;
      if (read(FWakeFd, &count, sizeof count) < 0 && errno != EAGAIN)
        return Broken();
      return TChangeWait::Woken;
    }
    return Drain();
  }

  void Wake() override {
    const std::uint64_t one = 1;
    // Only fails when the counter is full, and then a Wait is woken anyway.
    [[maybe_unused]] const ssize_t written = write(FWakeFd, &one, sizeof one);
  }

private:
  TChangeWait Broken() {
    FBroken = true;
    return TChangeWait::Error;
  }

  bool Counts(const inotify_event &event) const {
    if (FName.empty() || (event.mask & IN_Q_OVERFLOW))
      return true; // an overflow: something changed, look again
    return event.len > 0 && std::string_view(event.name) == FName;
  }

  // Takes every queued event; the folder's own removal wins over file events.
  TChangeWait Drain() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
      const ssize_t got = read(FFd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR)
        continue;
      if (got < 0 && errno == EAGAIN)
        break;
      if (got <= 0)
        return Broken();
      for (ssize_t at = 0; at < got;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
        if (event->mask & GoneMask)
          return Broken();
        changed = changed || Counts(*event);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return changed ? TChangeWait::Signalled : TChangeWait::Timeout;
  }

  int FFd;
  int FWakeFd;
  std::string FName;
  bool FBroken = false;
};

std::unique_ptr<TLinuxChangeNotification> NewNotification(std::u16string &error) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    error = ErrorText(errno);
    return nullptr;
  }
  const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0) {
    error = ErrorText(errno);
    close(fd);
    return nullptr;
  }
  return std::make_unique<TLinuxChangeNotification>(fd, wakeFd);
}

} // namespace

std::unique_ptr<IChangeNotification> TLinuxChangeNotifier::Watch(const std::u16string &folder,
                                                                 std::u16string &error) {
  auto notification = NewNotification(error);
  if (!notification)
    return nullptr;
  if (const int failed = notification->Add(ToPath(folder), WatchMask)) {
    error = ErrorText(failed);
    return nullptr;
  }
  error.clear();
  return notification;
}

// Walks up the folder's path to the first parent that exists and watches it
// for the name of the folder below it on the path.
std::unique_ptr<IChangeNotification>
TLinuxChangeNotifier::WatchCreation(const std::u16string &folder, std::u16string &error) {
  std::error_code ec;
  auto child = std::filesystem::absolute(ToPath(folder), ec).lexically_normal();
  if (ec || folder.empty()) {
    error = u"no folder to wait for";
    return nullptr;
  }
  if (!child.has_filename()) // "logs/"
    child = child.parent_path();
  auto notification = NewNotification(error);
  if (!notification)
    return nullptr;
  for (;;) {
    const auto parent = child.parent_path();
    if (parent == child) {
      error = u"no parent folder exists";
      return nullptr;
    }
    const int failed = notification->Add(parent, CreationMask, child.filename().string());
    if (failed == 0)
      break;
    if (failed != ENOENT && failed != ENOTDIR) {
      error = ErrorText(failed);
      return nullptr;
    }
    child = parent;
  }
  error.clear();
  return notification;
}

} // namespace platform::linux_impl
