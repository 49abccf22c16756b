#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/File.h"
#include "tests/fakes/TempFolder.h"

namespace fs = std::filesystem;
using platform::EFileError;
using platform::QueryFile;
using platform::ReplaceFileContent;
using platform::TFile;

namespace {

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

std::vector<std::string> Names(const fs::path &folder) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned Mode(const fs::path &file) {
  struct stat st {};
  EXPECT_EQ(stat(file.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// Sets the umask for the life of the object.
class ScopedUmask {
public:
  explicit ScopedUmask(mode_t mask) : FSaved(umask(mask)) {}
  ~ScopedUmask() { umask(FSaved); }

private:
  mode_t FSaved;
};

} // namespace

TEST(File, ReadsAtSixtyFourBitOffsets) {
  TempFolder dir;
  const fs::path path = dir.Path() / "big.txt";
  const std::int64_t far = 5LL * 1024 * 1024 * 1024; // sparse, costs no disk
  {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(pwrite(fd, "far away\n", 9, far), 9);
    close(fd);
  }
  const TFile file = TFile::OpenRead(path);
  EXPECT_EQ(file.Info().Size, far + 9);
  EXPECT_EQ(file.ReadAt(far, 8), "far away");
  EXPECT_EQ(file.ReadAt(far + 4, 100), "away\n"); // the end comes first
  EXPECT_EQ(file.ReadAt(far + 9, 10), "");
  EXPECT_EQ(file.ReadAt(far + 100, 10), "");
  EXPECT_EQ(QueryFile(path)->Size, far + 9);
}

TEST(File, ReadOnlyAndSizelessFilesAreReadWhole) {
  TempFolder dir;
  dir.Write("ro.txt", "read me");
  fs::permissions(dir.Path() / "ro.txt", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(TFile::OpenRead(dir.Path() / "ro.txt").ReadAll(), "read me");
  // The system's own files tell a size of 0 and still have content.
  EXPECT_NE(TFile::OpenRead("/proc/self/status").ReadAll().find("Pid:"), std::string::npos);
}

TEST(File, IdentityTellsANewFileFromAGrownOne) {
  TempFolder dir;
  const fs::path path = dir.Path() / "chat.txt";
  dir.Write("chat.txt", "one\n");
  const auto first = QueryFile(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(TFile::OpenRead(path).Info().Identity, first->Identity);

  std::ofstream(path, std::ios::app) << "two\n";
  EXPECT_EQ(QueryFile(path)->Identity, first->Identity); // grown
  EXPECT_EQ(QueryFile(path)->Size, 8);

  fs::rename(path, dir.Path() / "chat.1");
  dir.Write("chat.txt", "new\n");
  EXPECT_NE(QueryFile(path)->Identity, first->Identity); // rotated
  EXPECT_EQ(QueryFile(dir.Path() / "chat.1")->Identity, first->Identity);

  ReplaceFileContent(path, "replaced\n");
  EXPECT_NE(QueryFile(path)->Identity, QueryFile(dir.Path() / "chat.1")->Identity);

  EXPECT_FALSE(QueryFile(dir.Path() / "missing.txt"));
  EXPECT_FALSE(QueryFile(dir.Path())); // a folder is no file
}

TEST(File, ErrorsNameTheFileAndLeakNoDescriptor) {
  TempFolder dir;
  dir.Write("plain", "x");
  fs::create_directory(dir.Path() / "folder");
  const std::pair<std::string, std::function<void()>> cases[] = {
      {"missing.txt", [&] { (void)TFile::OpenRead(dir.Path() / "missing.txt"); }},
      {"folder", [&] { (void)TFile::OpenRead(dir.Path() / "folder").ReadAll(); }},
      // The rename onto a folder fails after the temporary file was written.
      {"folder", [&] { ReplaceFileContent(dir.Path() / "folder", "data"); }},
      // A "folder" that is a plain file: even root cannot create in it.
      {"plain/new.ini", [&] { ReplaceFileContent(dir.Path() / "plain" / "new.ini", "data"); }},
  };
  const int before = OpenDescriptors();
  for (const auto &[name, fail] : cases) {
    try {
      fail();
      ADD_FAILURE() << name << ": no error";
    } catch (const EFileError &e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
      EXPECT_FALSE(e.Reason().empty());
    }
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder", "plain"}));
}

TEST(File, ReplaceKeepsTheModeOfAFileAndGivesANewOneWhatTheUmaskAllows) {
  TempFolder dir;
  const ScopedUmask mask(027);
  ReplaceFileContent(dir.Path() / "sub" / "new.ini", "a");
  EXPECT_EQ(dir.Read("sub/new.ini"), "a");
  EXPECT_EQ(Mode(dir.Path() / "sub" / "new.ini"), 0640u);

  dir.Write("private.ini", "old");
  fs::permissions(dir.Path() / "private.ini", fs::perms::owner_read | fs::perms::owner_write);
  ReplaceFileContent(dir.Path() / "private.ini", "new");
  EXPECT_EQ(Mode(dir.Path() / "private.ini"), 0600u);
  dir.Write("shared.ini", "old");
  fs::permissions(dir.Path() / "shared.ini", fs::perms::all);
  ReplaceFileContent(dir.Path() / "shared.ini", "new");
  EXPECT_EQ(Mode(dir.Path() / "shared.ini"), 0777u);
}

TEST(File, ReplaceRemovesTheTemporaryFilesOfKilledSavesOnly) {
  TempFolder dir;
  dir.Write("Setup.ini", "old");
  const std::vector<std::string> others = {
      "Other.ini.tmp-Ab12Cd",  // another file's
      "Setup.ini.bak",         // not a temporary file
      "Setup.ini.tmp-Ab12C",   // not our naming
      "Setup.ini.tmp-Ab12Cde", //
      "Setup.ini.tmp-Ab1!Cd",  //
      "Setup.ini.tmp-Live01",  // a save in progress in another process
      "Setup.ini.tmp-Linked",  // a link of that name is not ours either
      "xSetup.ini.tmp-Ab12Cd", //
  };
  for (const auto &name : others)
    if (name != "Setup.ini.tmp-Linked")
      dir.Write(name, "keep");
  fs::create_symlink(dir.Path() / "Setup.ini.bak", dir.Path() / "Setup.ini.tmp-Linked");
  dir.Write("Setup.ini.tmp-Dead01", "half");
  dir.Write("Setup.ini.tmp-zz9ZZ9", "half");
  // A live save holds the lock of its file; a killed one's lock is gone.
  const int live = open((dir.Path() / "Setup.ini.tmp-Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(live, LOCK_EX), 0);

  ReplaceFileContent(dir.Path() / "Setup.ini", "new");
  close(live);
  std::vector<std::string> expected = others;
  expected.push_back("Setup.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.Path()), expected);
  EXPECT_EQ(dir.Read("Setup.ini"), "new");
  EXPECT_EQ(dir.Read("Setup.ini.tmp-Live01"), "keep");
}
