#include "chat/uFolderWatchThread.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "Lib/uStrUtils.h"
#include "Lib/uWorkerThread.h"
#include "platform/ChangeNotification.h"
#include "platform/Platform.h"

// The watch's worker thread and the state it shares with the main thread.
// The thread holds it too, so that a watch stopped from inside its own
// handler (which cannot wait for the thread, see TFolderWatch::Stop) can be
// freed while the thread ends later on its own.
struct TFolderWatch::TState final : TWorkerThread {
  explicit TState(platform::IChangeNotifier &notifier)
      : TWorkerThread(TMode::Owned), FNotifier(notifier) {}

  platform::IChangeNotifier &FNotifier;
  std::u16string FDirectory;
  std::u16string FFilter;

  // Set up on the main thread before the thread starts; the thread's alone
  // afterwards.
  std::unique_ptr<platform::IChangeNotification> FNotification;
  std::u16string FNotificationError;

  // Main thread only.
  // The recorded size of every file known so far, by full path. Entries are
  // never removed: a file that disappears keeps its size.
  std::unordered_map<std::u16string, std::int64_t> FileSizes;
  TFolderWatchEvent FOnChange;
  TFolderWatchErrorEvent FOnError;
  TFolderWatchEndEvent FOnTerminate;
  TFolderWatch *FOwner = nullptr; // none once the owner let go of the watch

protected:
  void Execute() override;
  void WakeUp() override;

private:
  void CheckFiles();
  void ReportError(const std::u16string &message);
  void Fire(const std::u16string &path, std::int64_t old);
  bool HandOverCheck();
  bool HandOverError(const std::u16string &message);
  std::u16string CannotWatch(const std::u16string &reason) const;
  bool AwaitFolder();
  platform::TChangeWait WaitOn(platform::IChangeNotification &notification);

  // The notification the thread waits on now, for WakeUp on another thread.
  std::mutex FWaitingMutex;
  platform::IChangeNotification *FWaiting = nullptr;
};

namespace {

// How often a missing folder is looked for when no folder above it can be
// watched for its creation.
constexpr auto RetryTime = std::chrono::milliseconds(100);

} // namespace

void TFolderWatch::TState::ReportError(const std::u16string &message) {
  if (FOwner == nullptr || !FOnError)
    return;
  auto handler = FOnError;
  try {
    handler(*FOwner, message);
  } catch (...) {
    // An error handler that fails must not end the watch either.
  }
}

void TFolderWatch::TState::Fire(const std::u16string &path, std::int64_t old) {
  auto handler = FOnChange; // the handler may replace itself
  try {
    handler(*FOwner, path, old);
  } catch (const std::exception &e) {
    ReportError(path + u": " + Utf8ToUtf16(e.what()));
  } catch (...) {
    ReportError(path + u": unknown error");
  }
}

// Main thread. Reports each new file with old = 0 and each grown file with
// its recorded size; a file that shrank keeps its larger recorded size, so it
// is reported again only once it grows past it.
void TFolderWatch::TState::CheckFiles() {
  if (FOwner == nullptr || !FOnChange)
    return;
  for (const auto &path : GetFileList(FDirectory, FFilter)) {
    if (FOwner == nullptr)
      break; // stopped from a handler
    const std::int64_t size = FileSizeOf(path);
    const auto [entry, isNew] = FileSizes.try_emplace(path, size);
    if (isNew) {
      Fire(path, 0);
      continue;
    }
    auto &recorded = entry->second;
    if (size > recorded) {
      const std::int64_t old = recorded;
      recorded = size;
      Fire(path, old);
    }
  }
}

bool TFolderWatch::TState::HandOverCheck() {
  return HandOver([this] { CheckFiles(); });
}

bool TFolderWatch::TState::HandOverError(const std::u16string &message) {
  return HandOver([this, &message] { ReportError(message); });
}

std::u16string TFolderWatch::TState::CannotWatch(const std::u16string &reason) const {
  return u"Cannot watch the folder \"" + FDirectory + u"\": " + reason;
}

// Waits on notification until something happens, Terminate included: the
// notification is published before the flag is read, so a Terminate either
// comes before and is seen here, or comes after and wakes the wait.
platform::TChangeWait TFolderWatch::TState::WaitOn(platform::IChangeNotification &notification) {
  {
    std::lock_guard lock(FWaitingMutex);
    FWaiting = &notification;
  }
  const auto result = Terminated() ? platform::TChangeWait::Woken : notification.Wait(-1);
  std::lock_guard lock(FWaitingMutex);
  FWaiting = nullptr;
  return result;
}

void TFolderWatch::TState::WakeUp() {
  std::lock_guard lock(FWaitingMutex);
  if (FWaiting != nullptr)
    FWaiting->Wake();
}

// The folder is missing: waits, without a timer, until it exists (the
// nearest parent folder tells when the folders of its path are created),
// then watches it and checks its files, which may have come with it. Returns
// false when the main thread no longer serves.
bool TFolderWatch::TState::AwaitFolder() {
  while (!Terminated()) {
    std::u16string error;
    const auto creation = FNotifier.WatchCreation(FDirectory, error);
    if ((FNotification = FNotifier.Watch(FDirectory, error)))
      return HandOverCheck();
    if (!creation) {
      Sleep(RetryTime);
      continue;
    }
    while (WaitOn(*creation) == platform::TChangeWait::Timeout) {
    }
  }
  return true;
}

// The thread's body. It waits for changes without a timeout; a folder that
// cannot be watched (missing, or gone while watched) is reported once and
// watched again once it exists. Returns when asked to terminate or when the
// main thread no longer serves.
void TFolderWatch::TState::Execute() {
  if (!FNotification && !HandOverError(CannotWatch(FNotificationError)))
    return;
  while (!Terminated()) {
    if (!FNotification) {
      if (!AwaitFolder())
        return;
      continue;
    }
    switch (WaitOn(*FNotification)) {
    case platform::TChangeWait::Timeout:
    case platform::TChangeWait::Woken:
      break;
    case platform::TChangeWait::Error:
      FNotification.reset();
      if (!HandOverError(CannotWatch(u"the folder is gone")))
        return;
      break;
    case platform::TChangeWait::Signalled:
      if (!HandOverCheck())
        return;
      break;
    }
  }
}

TFolderWatch::TFolderWatch(const std::u16string &FolderName, const std::u16string &Filter)
    : FState(std::make_shared<TState>(platform::ChangeNotifier())) {
  auto &s = *FState;
  s.FDirectory = FolderName;
  s.FFilter = Filter;
  s.FOwner = this;
  // InitFileList: whatever the files hold now counts as already read.
  for (const auto &path : GetFileList(s.FDirectory, s.FFilter))
    s.FileSizes.emplace(path, FileSizeOf(path));
  s.FNotification = s.FNotifier.Watch(s.FDirectory, s.FNotificationError);
}

TFolderWatch::~TFolderWatch() {
  Stop();
  FState->FOwner = nullptr;
}

void TFolderWatch::Start() { FState->Start(); }

// The thread may be blocked in a hand-over of CheckFiles; waiting serves that
// check, after which the thread sees the request and ends. When Stop is
// called from inside one of this watch's own handlers (one that stops
// reading), the thread is waiting for that very call to return, so it is let
// go instead: it ends on its own right after, holding the state.
void TFolderWatch::Stop() {
  auto &s = *FState;
  if (!s.Started() || !s.TerminateAndWait())
    return;
  if (s.FOnTerminate) {
    auto handler = s.FOnTerminate;
    handler(*this);
  }
}

const TFolderWatchEvent &TFolderWatch::OnChange() const { return FState->FOnChange; }
void TFolderWatch::SetOnChange(TFolderWatchEvent handler) {
  FState->FOnChange = std::move(handler);
}
void TFolderWatch::SetOnError(TFolderWatchErrorEvent handler) {
  FState->FOnError = std::move(handler);
}
void TFolderWatch::SetOnTerminate(TFolderWatchEndEvent handler) {
  FState->FOnTerminate = std::move(handler);
}
const std::u16string &TFolderWatch::Directory() const { return FState->FDirectory; }
const std::u16string &TFolderWatch::Filter() const { return FState->FFilter; }
bool TFolderWatch::Finished() const { return FState->Finished(); }

std::int64_t TFolderWatch::RecordedSize(const std::u16string &FileName) const {
  const auto found = FState->FileSizes.find(FileName);
  return found == FState->FileSizes.end() ? -1 : found->second;
}

void StartFolderWatch(std::unique_ptr<TFolderWatch> &watch, const std::u16string &folder,
                      const std::u16string &filter, TFolderWatchEvent onChange,
                      TFolderWatchEndEvent onTerminate, TFolderWatchErrorEvent onError) {
  watch = std::make_unique<TFolderWatch>(folder, filter);
  watch->SetOnTerminate(std::move(onTerminate));
  watch->SetOnChange(std::move(onChange));
  watch->SetOnError(std::move(onError));
  watch->Start();
}

void StopFolderWatch(std::unique_ptr<TFolderWatch> &watch) { watch.reset(); }

std::int64_t FileSizeOf(const std::u16string &path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(ToPath(path), ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

std::vector<std::u16string> GetFileList(const std::u16string &directory,
                                        const std::u16string &filter) {
  std::vector<std::u16string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(ToPath(directory), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError))
      continue;
    const auto name = FromPath(it->path().filename());
    if (MatchesFileMask(name, filter))
      names.push_back(name);
  }
  if (ec)
    return {};
  std::sort(names.begin(), names.end());
  std::u16string folder = directory;
  if (!folder.empty() && folder.back() != u'/')
    folder += u'/';
  for (auto &name : names)
    name = folder + name;
  return names;
}

bool MatchesFileMask(std::u16string_view name, std::u16string_view mask) {
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::u16string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::u16string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*')
    ++m;
  return m == mask.size();
}
