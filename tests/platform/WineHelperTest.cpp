// The Linux end of the Wine helper, with shell scripts standing in for the
// helper: the conversation, its time limits, and a helper that hangs, dies
// or never starts. The real helper under Wine is tested in tests/wine/.
#include <csignal>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "Lib/uStrUtils.h"
#include "platform/linux/LinuxAppInfo.h"
#include "platform/linux/LinuxShell.h"
#include "platform/linux/LinuxWindows.h"
#include "platform/linux/LinuxWine.h"
#include "platform/win/HelperProtocol.h"
#include "tests/fakes/TempFolder.h"

using namespace std::chrono_literals;
using platform::linux_impl::TWineHelper;
using platform::linux_impl::TWineLimits;
using platform::linux_impl::TWineSetup;

namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
  ScopedEnv(const char *name, const char *value) : FName(name) {
    const char *old = std::getenv(name);
    FHad = old != nullptr;
    FOld = FHad ? old : "";
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { FHad ? setenv(FName, FOld.c_str(), 1) : unsetenv(FName); }

private:
  const char *FName;
  bool FHad;
  std::string FOld;
};

bool Alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

class WineHelperTest : public ::testing::Test {
protected:
  WineHelperTest() { std::ofstream(FFolder.Path() / "system.reg") << "WINE REGISTRY\n"; }

  // A helper played by a shell script; each start adds a line to starts.
  TWineSetup Script(const std::string &body) {
    const auto script = FFolder.Path() / "helper.sh";
    std::ofstream(script) << "echo started >> \"$0.starts\"\n" << body;
    return {{"/bin/sh", script.string()}, FFolder.Path().string()};
  }
  int Starts() {
    std::ifstream in(FFolder.Path() / "helper.sh.starts");
    int lines = 0;
    for (std::string line; std::getline(in, line);)
      ++lines;
    return lines;
  }

  TempFolder FFolder;
  TWineLimits FLimits{300ms, 300ms, 60s};
};

const std::string kGreet = "echo 'murmelo-wine-helper 1'\n";
// Answers every request with "ok" and the request's own line.
const std::string kEcho =
    kGreet + "while IFS= read -r line; do printf 'ok\\t%s\\n' \"$line\"; done\n";

} // namespace

TEST(HelperProtocol, FieldsSurviveTheLineWhateverTheyHold) {
  const std::vector<std::u16string> fields = {
      u"setclip", u"tab\there", u"line\r\nbreak", u"back\\slash\\", u"", u"琴葉茜 😀", u"\\t"};
  const std::string line = platform::helper::EncodeLine(fields);
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(platform::helper::DecodeLine(line.substr(0, line.size() - 1)), fields);

  using platform::helper::ParseNumber;
  EXPECT_EQ(ParseNumber(u"0"), 0);
  EXPECT_EQ(ParseNumber(u"-1"), -1);
  EXPECT_EQ(ParseNumber(u"9223372036854775807"), INT64_MAX);
  for (const std::u16string bad : {u"", u"-", u"12a", u" 1", u"99999999999999999999", u"+1"})
    EXPECT_EQ(ParseNumber(bad), std::nullopt) << Utf16ToUtf8(bad);
}

TEST(WinePrefix, TheUsersPrefixHoldsTheStartMenu) {
  {
    ScopedEnv prefix("WINEPREFIX", nullptr);
    EXPECT_EQ(platform::linux_impl::TLinuxAppInfo(u"", u"", u"/home/bob").CommonStartMenuFolder(),
              u"/home/bob/.wine/drive_c/ProgramData/Microsoft/Windows/Start Menu");
  }
  {
    ScopedEnv prefix("WINEPREFIX", "/games/wine");
    EXPECT_EQ(platform::linux_impl::WinePrefixFolder(u"/home/bob"), u"/games/wine");
  }
  ScopedEnv prefix("WINEPREFIX", "relative");
  EXPECT_EQ(platform::linux_impl::WinePrefixFolder(u"/home/bob"), u"/home/bob/.wine");
}

TEST(WinePath, TheDeepestDriveThatHoldsTheFileNamesIt) {
  TempFolder prefix;
  const auto devices = prefix.Path() / "dosdevices";
  std::filesystem::create_directories(devices);
  std::filesystem::create_directories(prefix.Path() / "drive_c" / "ProgramData");
  std::filesystem::create_directories(prefix.Path() / "games");
  std::filesystem::create_directory_symlink("../drive_c", devices / "c:");
  std::filesystem::create_directory_symlink(prefix.Path() / "games", devices / "d:");
  std::filesystem::create_directory_symlink("/", devices / "z:");
  std::filesystem::create_symlink("/dev/ttyS0", devices / "com1");
  const std::string p = prefix.Path().string();
  using platform::linux_impl::WinePathOf;
  EXPECT_EQ(WinePathOf(p, Utf8ToUtf16(p + "/drive_c/ProgramData/VOICEROID＋ 琴葉茜.lnk")),
            u"C:\\ProgramData\\VOICEROID＋ 琴葉茜.lnk");
  EXPECT_EQ(WinePathOf(p, Utf8ToUtf16(p + "/drive_c")), u"C:\\");
  EXPECT_EQ(WinePathOf(p, Utf8ToUtf16(p + "/games/Bouyomi/../BouyomiChan.exe")),
            u"D:\\BouyomiChan.exe");
  EXPECT_EQ(WinePathOf(p, u"/opt/Bouyomi Chan.exe"), u"Z:\\opt\\Bouyomi Chan.exe");
  std::filesystem::remove(devices / "z:");
  EXPECT_EQ(WinePathOf(p, u"/opt/BouyomiChan.exe"), std::nullopt);
  EXPECT_EQ(WinePathOf(p + "/missing", u"/opt/BouyomiChan.exe"), std::nullopt);
}

TEST_F(WineHelperTest, RequestsAndAnswersTravelWholeOverTheHelpersPipes) {
  // The shell reads a byte at a time: it gets time for the big text.
  TWineHelper wine(Script(kEcho), {5s, 10s, 60s});
  const std::u16string big(30000, u'字'); // more than a pipe holds at once
  for (const auto &text : {std::u16string(u"a\tb\nc\\"), big}) {
    const auto answer = wine.Ask({u"setclip", text});
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (std::vector<std::u16string>{u"ok", u"setclip", text}));
  }
  const pid_t pid = wine.Pid();
  wine.Stop(); // the script ends when its input closes
  EXPECT_EQ(wine.Pid(), 0);
  EXPECT_FALSE(Alive(pid));
  EXPECT_EQ(Starts(), 1);
}

TEST_F(WineHelperTest, NoPrefixOrNoWineStartsNothing) {
  TWineSetup setup = Script(kEcho);
  setup.Prefix = (FFolder.Path() / "no-prefix").string();
  TWineHelper noPrefix(setup, FLimits);
  noPrefix.Start();
  EXPECT_EQ(noPrefix.Ask({u"find", u"a", u"b"}), std::nullopt);
  TWineHelper noWine(TWineSetup{{}, FFolder.Path().string()}, FLimits);
  EXPECT_EQ(noWine.Ask({u"clip"}), std::nullopt);
  // The window service then knows no windows and an empty clipboard.
  for (platform::linux_impl::TLinuxWindows windows :
       {platform::linux_impl::TLinuxWindows(&noWine), platform::linux_impl::TLinuxWindows()}) {
    windows.Prepare();
    EXPECT_EQ(windows.FindWindow(u"TkTopLevel", u"VOICEROID＋ 結月ゆかり"), std::nullopt);
    EXPECT_EQ(windows.FirstChild(7), std::nullopt);
    EXPECT_FALSE(windows.Post(7, platform::TWindowMessage::Close, 0, 0));
    windows.SetClipboardText(u"x");
    EXPECT_EQ(windows.ClipboardText(), u"");
  }
  EXPECT_EQ(noPrefix.Pid() + noWine.Pid(), 0);
  EXPECT_EQ(Starts(), 0);
}

TEST_F(WineHelperTest, AHelperThatHangsIsKilledAndNotStartedAgainForAWhile) {
  struct TCase {
    std::string Name, Body;
  };
  const TCase cases[] = {
      {"never greets", "exec sleep 30\n"},
      {"greets wrongly", "echo 'some other program'; exec sleep 30\n"},
      {"never answers", kGreet + "exec sleep 30\n"},
      {"answers half a line", kGreet + "read -r line; printf 'ok'; exec sleep 30\n"}};
  for (const TCase &c : cases) {
    TWineHelper wine(Script(c.Body), FLimits);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wine.Ask({u"clip"}), std::nullopt) << c.Name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << c.Name;
    EXPECT_EQ(wine.Pid(), 0) << c.Name;
    // Within the cool-down every request is answered with nothing at once.
    const int starts = Starts();
    EXPECT_EQ(wine.Ask({u"clip"}), std::nullopt);
    wine.Start();
    EXPECT_EQ(Starts(), starts) << c.Name;
  }
}

TEST_F(WineHelperTest, AHelperThatEndedIsStartedAgain) {
  // Answers one request, then ends (as when Wine's server is stopped).
  TWineHelper wine(
      Script(kGreet + "IFS= read -r line; printf 'ok\\t%s\\n' \"$line\"; exec 1>&-; exit 0\n"),
      FLimits);
  EXPECT_TRUE(wine.Ask({u"first", u"1"}));
  EXPECT_TRUE(wine.Ask({u"first", u"2"}));
  EXPECT_TRUE(wine.Ask({u"first", u"3"}));
  EXPECT_EQ(Starts(), 3);
}

TEST_F(WineHelperTest, StopKillsAHelperThatIgnoresTheEndOfItsInput) {
  TWineHelper wine(Script(kGreet + "trap '' TERM; while :; do sleep 1; done\n"), FLimits);
  wine.Start();
  const pid_t pid = wine.Pid();
  ASSERT_TRUE(Alive(pid));
  wine.Stop();
  EXPECT_FALSE(Alive(pid));
}

TEST(LinuxShellWithoutWine, AWindowsLauncherCannotBeStarted) {
  platform::linux_impl::TLinuxShell shell;
  try {
    shell.RunShortcut(u"/tmp/VOICEROID＋ 琴葉茜.lnk");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("VOICEROID＋ 琴葉茜.lnk"), std::string::npos);
  }
}
