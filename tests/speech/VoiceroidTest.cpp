// The VOICEROID+ devices against a fake window tree: which windows are
// recognised, what is posted to them in which order, and the user's
// clipboard text after every path.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "Lib/uStrUtils.h"
#include "speech/uSpVOICEROIDEx.h"
#include "speech/uSpVOICEROIDPlus.h"
#include "tests/fakes/FakeAppInfo.h"
#include "tests/fakes/FakeShell.h"
#include "tests/fakes/FakeWindows.h"
#include "tests/fakes/PumpedMainThread.h"
#include "tests/fakes/ScopedServices.h"
#include "text/uMessages.h"

namespace {

using platform::TWindowHandle;
using platform::TWindowMessage;
using platform::TWindowRect;
using TPosted = FakeWindows::TPosted;

const std::u16string kUserText = u"the user's own clipboard text";
const std::u16string kExClass = u"WindowsForms10.Window.8.app.0.378734a";
const std::u16string kExClass2 = u"WindowsForms10.Window.8.app.0.33c0d9d";
const std::u16string kAkane = u"VOICEROID＋ 琴葉茜";

struct TExWindow {
  TWindowHandle Main, TextBox, Play, Stop;
};

class VoiceroidTest : public ::testing::Test {
protected:
  void SetUp() override {
    JapaneseMessages = false;
    windows.Clipboard = kUserText;
  }

  // The second variant's tree: R = n(f(f(M))), Q = f^5(R), the text box
  // f(Q), play f(n(Q)) and stop after it.
  TExWindow AddExWindow(const std::u16string &className = kExClass,
                        const std::u16string &caption = kAkane) {
    TExWindow w{};
    w.Main = windows.Add(0, className, caption);
    const auto first = windows.Add(w.Main, u"panel");
    windows.Add(first, u"panel");
    TWindowHandle parent = first, q = windows.Add(first, u"panel"); // R
    for (int k = 0; k < 5; ++k)
      parent = q, q = windows.Add(q, u"panel");
    w.TextBox = windows.Add(q, u"edit");
    const auto buttons = windows.Add(parent, u"panel");
    w.Play = windows.Add(buttons, u"button");
    w.Stop = windows.Add(buttons, u"button");
    return w;
  }
  void Remove(TWindowHandle window) {
    std::erase_if(windows.Windows, [&](const auto &w) { return w.Handle == window; });
  }

  // The first variant's main window at (100, 50)-(500, 350) with its two
  // levels of inner windows; buttons go under the inner one.
  TWindowHandle AddPlusWindow(TWindowHandle &inner) {
    const auto main = windows.Add(0, u"TkTopLevel", u"VOICEROID＋ 結月ゆかり", {100, 50, 500, 350});
    inner = windows.Add(windows.Add(main, u"TkChild"), u"TkChild");
    return main;
  }
  TWindowHandle AddButton(TWindowHandle parent, int left, int top) {
    return windows.Add(parent, u"Button", u"", {left, top, left + 80, top + 24});
  }

  FakeWindows windows;
  FakeAppInfo appInfo;
  FakeShell shell;
  std::shared_ptr<PumpedMainThread> mainThreadQueue = std::make_shared<PumpedMainThread>();
  PumpedMainThread &mainThread = *mainThreadQueue;
  ScopedServices services{[this] {
    platform::TServices s;
    s.Windows = &windows;
    s.AppInfo = &appInfo;
    s.Shell = &shell;
    s.MainThread = mainThreadQueue;
    return s;
  }()};
};

TEST_F(VoiceroidTest, SecondVariantPastesIntoTheTextBoxAndClicksPlay) {
  const TExWindow w = AddExWindow();
  // The markup goes; the caret goes after the last UTF-16 code unit.
  EXPECT_EQ(VoiceroidExSpeakLine(1, u"a<b>c😀"), u"a<b>c😀");
  const std::u16string sent = u"ac😀";
  EXPECT_EQ(windows.Posted, (std::vector<TPosted>{
                                {w.Stop, TWindowMessage::Click, 0, 0, kUserText},
                                {w.TextBox, TWindowMessage::SetSelection, 0, -1, sent},
                                {w.TextBox, TWindowMessage::Paste, 0, 0, sent},
                                {w.TextBox, TWindowMessage::SetSelection, 4, 4, sent},
                                {w.Play, TWindowMessage::Click, 0, 0, sent},
                            }));
  EXPECT_EQ(windows.Clipboard, kUserText);

  windows.Posted.clear();
  EXPECT_EQ(VoiceroidExTest(1), u"");
  EXPECT_EQ(windows.Posted.back().Clipboard, ConnectedMessage());
  EXPECT_EQ(windows.Clipboard, kUserText);
}

TEST_F(VoiceroidTest, SecondVariantWindowByEitherClassSuffixWithOrWithoutTheStar) {
  struct TCase {
    std::u16string ClassName, Caption;
    bool Found;
  };
  const TCase cases[] = {
      {kExClass, kAkane, true},
      {kExClass2, kAkane, true},
      {kExClass, kAkane + u"*", true},
      {kExClass2, kAkane + u"*", true},
      {kExClass, kAkane + u" *", false},
      {kExClass, u"VOICEROID+ 琴葉茜", false}, // an ASCII plus
      {kExClass, u"VOICEROID＋ 琴葉葵", false},
      {u"WindowsForms10.Window.8.app.0.2bf8098", kAkane, false},
  };
  for (const TCase &c : cases) {
    windows.Windows.clear();
    const auto main = windows.Add(0, c.ClassName, c.Caption);
    EXPECT_EQ(FindVoiceroidExWindow(1), c.Found ? std::optional(main) : std::nullopt)
        << Utf16ToUtf8(c.ClassName + u" " + c.Caption);
  }
  // The first suffix wins, even starred, over the second.
  windows.Windows.clear();
  windows.Add(0, kExClass2, kAkane);
  const auto starred = windows.Add(0, kExClass, kAkane + u"*");
  EXPECT_EQ(FindVoiceroidExWindow(1), starred);
}

TEST_F(VoiceroidTest, SecondVariantMissingPartsAndTheClipboard) {
  EXPECT_EQ(VoiceroidExSpeakLine(1, u"x"), u"Can't speak: x");
  EXPECT_EQ(VoiceroidExTest(1), u"Please boot VOICEROID＋ 琴葉茜.");

  TExWindow w = AddExWindow();
  Remove(w.Stop);
  EXPECT_FALSE(VoiceroidExSpeak(w.Main, u"x"));
  EXPECT_TRUE(windows.Posted.empty());
  EXPECT_EQ(windows.ClipboardWrites, 0); // never touched without a window

  windows.Windows.clear();
  w = AddExWindow();
  Remove(w.TextBox);
  EXPECT_EQ(VoiceroidExSpeakLine(1, u"x"), u"Can't speak: x");
  EXPECT_EQ(windows.Posted,
            (std::vector<TPosted>{{w.Stop, TWindowMessage::Click, 0, 0, kUserText}}));
  EXPECT_EQ(windows.Clipboard, kUserText); // lent and given back
  EXPECT_EQ(windows.ClipboardWrites, 2);
}

TEST_F(VoiceroidTest, SecondVariantSkipClicksStop) {
  VoiceroidExSkip(1);
  const TExWindow w = AddExWindow();
  VoiceroidExSkip(0); // another voice's program is not running
  VoiceroidExSkip(1);
  EXPECT_EQ(windows.PostedTo(TWindowMessage::Click), std::vector<TWindowHandle>{w.Stop});
}

TEST_F(VoiceroidTest, WorkersAreServedWhileTheProgramIsGivenTime) {
  AddExWindow();
  std::atomic<bool> speaking = true, servedWhileSpeaking = false;
  std::thread worker(
      [&] { mainThread.RunAndWait([&] { servedWhileSpeaking = speaking.load(); }); });
  while (mainThread.PendingCount() == 0)
    std::this_thread::yield();
  VoiceroidExSpeakLine(1, u"x");
  speaking = false;
  mainThread.PumpUntil([&] { return mainThread.PendingCount() == 0; });
  worker.join();
  EXPECT_TRUE(servedWhileSpeaking);
}

TEST_F(VoiceroidTest, FirstVariantPostsTheTwoCommandsWhenBothButtonsAreInPlace) {
  TWindowHandle inner = 0;
  const auto main = AddPlusWindow(inner);
  AddButton(inner, 116, 288);
  AddButton(inner, 208, 288);
  EXPECT_EQ(VoiceroidPlusSpeakLine(0, u"<b>yukari</b>"), u"<b>yukari</b>");
  EXPECT_EQ(windows.Posted,
            (std::vector<TPosted>{{main, TWindowMessage::Command, 46, 0, u"yukari"},
                                  {main, TWindowMessage::Command, 56, 0, u"yukari"}}));
  EXPECT_EQ(windows.Clipboard, kUserText);
  windows.Posted.clear();
  VoiceroidPlusSkip(0); // no known way to stop this variant
  EXPECT_TRUE(windows.Posted.empty());
}

TEST_F(VoiceroidTest, FirstVariantButtonsOutOfPlaceMeanNoSpeech) {
  struct TCase {
    const char *Name;
    int LeftA, LeftB, Top;
    bool Shallow; // the buttons one level too high
  };
  const TCase cases[] = {
      {"A one pixel right", 117, 208, 288, false},     {"B one pixel left", 116, 207, 288, false},
      {"one pixel low", 116, 208, 289, false},         {"A where B is", 208, 208, 288, false},
      {"under one inner window", 116, 208, 288, true},
  };
  for (const TCase &c : cases) {
    windows.Windows.clear();
    TWindowHandle inner = 0;
    const auto main = AddPlusWindow(inner);
    const auto parent = c.Shallow               ? windows.WindowRect(main),
               windows.FirstChild(main).value() : inner;
    AddButton(parent, c.LeftA, c.Top);
    AddButton(parent, c.LeftB, c.Top);
    EXPECT_EQ(VoiceroidPlusSpeakLine(0, u"x"), u"Can't speak: x") << c.Name;
    EXPECT_EQ(VoiceroidPlusTest(0), u"Please boot VOICEROID＋ 結月ゆかり.") << c.Name;
    EXPECT_TRUE(windows.Posted.empty()) << c.Name;
    EXPECT_EQ(windows.ClipboardWrites, 0) << c.Name;
  }
}

TEST_F(VoiceroidTest, FirstVariantTheLastButtonAtAPlaceCounts) {
  TWindowHandle inner = 0;
  const auto main = AddPlusWindow(inner);
  const auto otherInner = windows.Add(windows.FirstChild(main).value(), u"TkChild");
  AddButton(inner, 116, 288);
  AddButton(inner, 208, 288);
  const auto lastA = AddButton(otherInner, 116, 288);
  const auto lastB = AddButton(otherInner, 208, 288);
  const TVoiceroidPlusButtons found = FindVoiceroidPlusButtons(0);
  EXPECT_EQ(found.Window, main);
  EXPECT_EQ(found.A, lastA);
  EXPECT_EQ(found.B, lastB);
}

TEST_F(VoiceroidTest, LaunchersStartAndCloseBothVariants) {
  const std::u16string menu = appInfo.CommonStartMenuFolder();
  EXPECT_EQ(VoiceroidExShortcut(1),
            menu + u"/Programs/AHS/VOICEROID＋/琴葉茜/VOICEROID＋ 琴葉茜.lnk");
  EXPECT_EQ(VoiceroidPlusShortcut(0),
            menu + u"/Programs/AHS/VOICEROID＋/結月ゆかり/VOICEROID＋ 結月ゆかり.lnk");

  struct TVariant {
    std::u16string Shortcut;
    std::function<bool()> Installed;
    std::function<void()> Start, Close;
    std::function<TWindowHandle()> AddWindow;
  };
  const TVariant variants[] = {
      {VoiceroidExShortcut(1), [] { return VoiceroidExInstalled(1); }, [] { VoiceroidExStart(1); },
       [] { VoiceroidExClose(1); }, [this] { return AddExWindow().Main; }},
      {VoiceroidPlusShortcut(0), [] { return VoiceroidPlusInstalled(0); },
       [] { VoiceroidPlusStart(0); }, [] { VoiceroidPlusClose(0); },
       [this] {
         TWindowHandle inner = 0;
         return AddPlusWindow(inner);
       }},
  };
  for (const TVariant &v : variants) {
    windows.Windows.clear();
    windows.Posted.clear();
    shell.RunShortcuts.clear();
    v.Start(); // not installed: nothing to start
    v.Close(); // not running: nothing to close
    EXPECT_FALSE(v.Installed());
    std::filesystem::create_directories(ToPath(v.Shortcut).parent_path());
    std::ofstream(ToPath(v.Shortcut)) << "link";
    EXPECT_TRUE(v.Installed());
    v.Start();
    EXPECT_EQ(shell.RunShortcuts, std::vector<std::u16string>{v.Shortcut});
    shell.BrokenShortcuts = {v.Shortcut};
    EXPECT_NO_THROW(v.Start()); // a broken launcher starts nothing
    shell.BrokenShortcuts.clear();

    const TWindowHandle main = v.AddWindow();
    v.Start(); // already running
    EXPECT_EQ(shell.RunShortcuts.size(), 1u);
    EXPECT_TRUE(windows.Posted.empty());
    v.Close();
    EXPECT_EQ(windows.PostedTo(TWindowMessage::Close), std::vector<TWindowHandle>{main});
  }
}

} // namespace
