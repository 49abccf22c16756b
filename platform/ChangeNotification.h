#pragma once

#include <memory>
#include <string>

namespace platform {

enum class TChangeWait { Signalled, Timeout, Woken, Error };

// Change notification of one folder: tells that files directly in it (not in
// sub-folders) were created, written, grown or truncated, or moved in. Only
// "something changed" is told, never which file: the caller compares the
// files itself. Waited on by one thread at a time; closed by its destructor.
class IChangeNotification {
public:
  virtual ~IChangeNotification() = default;

  // Waits at most timeoutMs milliseconds, or until something happens when
  // timeoutMs is negative. Signalled: at least one change happened since the
  // previous Wait returned (all of them are taken, so the next Wait waits for
  // a new one; a change made while the caller was busy is never lost).
  // Woken: Wake was called. Timeout: nothing happened (also a wait cut short
  // by a signal). Error: the folder can no longer be watched (it was
  // deleted, moved away or unmounted, or the wait failed); every later Wait
  // gives Error too, and the caller opens a new notification.
  virtual TChangeWait Wait(int timeoutMs) = 0;

  // Any thread, never blocks: the Wait under way returns Woken at once, or,
  // when none is, the next one does. Lets the owner stop a waiting thread.
  virtual void Wake() = 0;
};

class IChangeNotifier {
public:
  virtual ~IChangeNotifier() = default;

  // Starts watching folder. Returns nullptr, with a readable reason in
  // error, when the folder is missing or cannot be watched.
  virtual std::unique_ptr<IChangeNotification> Watch(const std::u16string &folder,
                                                     std::u16string &error) = 0;

  // For a folder that does not exist (yet): watches its nearest existing
  // parent folder and signals whenever the folder may have come into being
  // there (the next folder on its path was created, moved in or had its
  // permissions changed); Error when that parent went away. Either way the
  // caller tries Watch again and, while the folder is still missing, this
  // again (the nearest parent may lie deeper by then). Arm this before
  // trying Watch, so that a folder created in between is not missed.
  // Returns nullptr, with a reason in error, when no parent can be watched.
  virtual std::unique_ptr<IChangeNotification> WatchCreation(const std::u16string &folder,
                                                             std::u16string &error) = 0;
};

} // namespace platform
