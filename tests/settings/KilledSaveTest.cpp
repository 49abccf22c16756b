// A save killed at any moment leaves the file whole: the old content or the
// new one. A child process saves without pause and is killed (SIGKILL) at
// moments spread over a few saves' time, many times in a row.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Lib/uStrUtils.h"
#include "settings/uSetup.h"
#include "tests/fakes/FakeAppInfo.h"
#include "tests/fakes/FakeLocale.h"
#include "tests/fakes/ScopedServices.h"
#include "text/uTransList.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKills = 150;

struct TOutcomes {
  long long SaveMicroseconds = 0;
  int Old = 0, New = 0, TempFilesLeft = 0;
};

int TempFilesOf(const fs::path &file) {
  int count = 0;
  for (const auto &entry : fs::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().starts_with(file.filename().string() + ".tmp-"))
      ++count;
  return count;
}

std::string Bytes(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// save(k) saves content k (0 or 1); loaded() tells which content a load of
// the file gave (or -1 for neither). Each round the child saves the content
// the file does not hold, and is killed after a random delay.
TOutcomes KillDuringSaves(const fs::path &file, const std::function<void(int)> &save,
                          const std::function<int()> &loaded) {
  std::string bytes[2];
  save(1);
  bytes[1] = Bytes(file);
  // The quickest of a few saves: a disk that stalls once must not stretch
  // the moments of the kills beyond the saves.
  auto saveTime = std::chrono::steady_clock::duration::max();
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    save(0);
    saveTime = std::min(saveTime, std::chrono::steady_clock::now() - start);
  }
  bytes[0] = Bytes(file);
  EXPECT_NE(bytes[0], bytes[1]);
  TOutcomes outcomes;
  outcomes.SaveMicroseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count();
  const auto spread = outcomes.SaveMicroseconds * 2;

  std::mt19937 random(20240611);
  int held = 0;
  for (int round = 0; round < kKills; ++round) {
    const int next = 1 - held;
    const pid_t child = fork();
    if (child == 0) {
      try {
        for (;;)
          save(next);
      } catch (...) {
        _exit(1);
      }
    }
    EXPECT_GT(child, 0);
    usleep(static_cast<useconds_t>(random() % static_cast<unsigned>(spread + 1)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child's save failed";

    const std::string now = Bytes(file);
    if (now == bytes[held]) {
      ++outcomes.Old;
    } else if (now == bytes[next]) {
      ++outcomes.New;
      held = next;
    } else {
      ADD_FAILURE() << "after kill " << round << " the file is neither old nor new: " << now.size()
                    << " bytes";
      return outcomes;
    }
    EXPECT_EQ(loaded(), held) << "after kill " << round;
    outcomes.TempFilesLeft += TempFilesOf(file);
  }
  // The next save clears what the killed ones left.
  save(held);
  EXPECT_EQ(TempFilesOf(file), 0);
  return outcomes;
}

void Report(const char *file, const TOutcomes &o) {
  std::printf("%s (a save takes %lld us): %d kills: %d old, %d new content; %d temporary files "
              "left by kills, none after the next save\n",
              file, o.SaveMicroseconds, kKills, o.Old, o.New, o.TempFilesLeft);
  EXPECT_EQ(o.Old + o.New, kKills);
}

class KilledSaveTest : public ::testing::Test {
protected:
  KilledSaveTest() : FScoped(Services()) {
    fs::create_directories(ToPath(FAppInfo.ProgramFolder()));
  }
  ~KilledSaveTest() override {
    ::Setup = FSavedSetup;
    Dictionary.clear();
  }
  platform::TServices Services() {
    platform::TServices services;
    services.AppInfo = &FAppInfo;
    services.Locale = &FLocale;
    return services;
  }

  FakeAppInfo FAppInfo;
  FakeLocale FLocale;
  TIdSetup FSavedSetup = ::Setup;
  ScopedServices FScoped;
};

} // namespace

TEST_F(KilledSaveTest, SetupIniIsOldOrNewAndWhole) {
  // The user's own lines, kept by every save, make each save long enough to
  // be killed in the middle of its write.
  std::string notes = "; my notes\r\n[Notes]\r\n";
  for (int i = 0; i < 300; ++i)
    notes += "; line " + std::to_string(i) + " of what I keep here, untouched\r\n";
  FAppInfo.Folder().Write("program/Setup.ini", notes);

  const auto set = [](int k) {
    InitSetup(::Setup);
    ::Setup.ChatType = k;
    ::Setup.SLAvatar = k == 0 ? u"Alice Old" : u"Bob New";
    ::Setup.OllamaLanguage = k + 2;
  };
  const auto save = [&](int k) {
    set(k);
    SaveSetup();
  };
  const auto loaded = [] {
    InitSetup(::Setup);
    LoadSetup();
    for (int k : {0, 1})
      if (::Setup.ChatType == k && ::Setup.SLAvatar == (k == 0 ? u"Alice Old" : u"Bob New") &&
          ::Setup.OllamaLanguage == k + 2)
        return k;
    return -1;
  };
  const auto outcomes = KillDuringSaves(ToPath(SetupFileName()), save, loaded);
  Report("Setup.ini", outcomes);
  EXPECT_EQ(Bytes(ToPath(SetupFileName())).rfind(notes, 0), 0u);
}

TEST_F(KilledSaveTest, DictionaryIsOldOrNewAndWhole) {
  const auto rules = [](int k) {
    TTransLists list;
    for (int i = 0; i < 400; ++i)
      list.push_back(
          {u"word" + IntToStr(i), (k == 0 ? u"old reading " : u"new reading ") +
                                      std::u16string(40, u'a' + static_cast<char16_t>(k))});
    return list;
  };
  const TTransLists lists[] = {rules(0), rules(1)};
  const auto save = [&](int k) {
    Dictionary = lists[k];
    SaveDictionary();
  };
  const auto loaded = [&] {
    LoadDictionary();
    for (int k : {0, 1})
      if (Dictionary.size() == lists[k].size() &&
          std::equal(Dictionary.begin(), Dictionary.end(), lists[k].begin(),
                     [](const TTransList &a, const TTransList &b) {
                       return a.src == b.src && a.dst == b.dst;
                     }))
        return k;
    return -1;
  };
  Report("Dictionary.txt", KillDuringSaves(ToPath(DictionaryPath()), save, loaded));
}
