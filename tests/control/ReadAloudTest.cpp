#include <chrono>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Lib/uStrUtils.h"
#include "control/uReadAloud.h"
#include "settings/uSetup.h"
#include "speech/uSpSpeechLib.h"
#include "speech/uSpeech.h"
#include "tests/control/RecordingView.h"
#include "tests/fakes/FakeServices.h"
#include "tests/fakes/ModuleState.h"
#include "tests/fakes/TempFolder.h"
#include "text/uMessages.h"
#include "text/uTransList.h"

namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::u16string>;

const std::u16string BouyomiClass = u"WindowsForms10.Window.8.app.0.33c0d9d";
const std::u16string BouyomiCaption = u"棒読みちゃん Ver0.1.11.0 Beta12";

// The controller over a recording view, with one recording English voice
// (device 0) and a time-stamped chat log in a temporary folder. The folder
// watch is the real one; the test signals its folder's changes and pumps
// its hand-overs.
class ReadAloudTest : public ::testing::Test {
protected:
  ReadAloudTest() {
    ResetModuleState();
    Fakes.SpeechEngines.HasFirst = false;
    Fakes.SpeechEngines.Second.VoiceList = {{u"English", u"eSpeak NG English (en-US)"}};
    SapiLoadVoices();
    BuildSpeechItems();
    ::Setup.ChatUse = true;
    ::Setup.ChatFile = Chat.File("chat.txt");
    Append("[2026/12/11 9:59] said before Start\n");
  }
  ~ReadAloudTest() override { ResetModuleState(); }

  void Append(const std::string &bytes) {
    std::ofstream(ToPath(::Setup.ChatFile), std::ios::binary | std::ios::app) << bytes;
  }
  // Appends to the chat log and lets the watch's check of the folder run.
  void Write(const std::string &bytes) {
    Append(bytes);
    const auto before = Fakes.MainThread.HandOvers();
    Fakes.ChangeNotifier.Signal();
    ASSERT_TRUE(Fakes.MainThread.PumpUntil([&] { return Fakes.MainThread.HandOvers() > before; }));
    Fakes.MainThread.PumpFor(20ms);
  }
  void Start() {
    Controller.sbStartClick();
    ASSERT_TRUE(Controller.Reading()) << Utf16ToUtf8(View.Memo1);
    Spoken().clear(); // the greeting
  }
  Texts &Spoken() { return Fakes.SpeechEngines.Second.Spoken; }
  bool Enabled(TToolButton button) const { return View.IsEnabled(button); }
  // The toolbar as it stands while reading runs, or while it is stopped.
  void ExpectToolbar(bool reading) {
    EXPECT_EQ(Controller.Reading(), reading);
    EXPECT_EQ(View.StartShowsStop, reading);
    EXPECT_TRUE(Enabled(TToolButton::sbStart));
    EXPECT_EQ(Enabled(TToolButton::sbTool), !reading);
    EXPECT_EQ(Enabled(TToolButton::sbTime), reading);
  }
  // Bouyomi-chan as the chosen device, its window open.
  void ChooseBouyomi() {
    SpeechItems.push_back({u"BouyomiChan", TSpeechType::stBouyomi, 0, true});
    ::Setup.SpeechIndex = static_cast<std::int32_t>(SpeechItems.size()) - 1;
    Fakes.Windows.Windows = {{7, BouyomiClass, BouyomiCaption, 0, {}}};
  }

  FakeServices Fakes;
  TempFolder Chat;
  RecordingView View;
  TReadAloud Controller{View};
};

TEST_F(ReadAloudTest, StartReadsWhatIsAppendedUntilStop) {
  Controller.sbStartClick();
  ExpectToolbar(true);
  // The disabled Start button was drawn before the device test.
  ASSERT_EQ(View.PaintedEnabled.size(), 1u);
  EXPECT_FALSE(View.PaintedEnabled[0].at(TToolButton::sbStart));
  EXPECT_EQ(Spoken(), Texts{ConnectedMessageSapi()}); // the device test's greeting
  Spoken().clear();

  Write("[2026/12/11 10:00] hello there\n");
  EXPECT_EQ(Spoken(), Texts{u"hello there"});
  EXPECT_EQ(View.Memo1, u"hello there");
  // Written in two pieces: each piece is its own text.
  Write("[2026/12/11 10:01] first half");
  Write(" second half\n");
  EXPECT_EQ(Spoken(), (Texts{u"hello there", u"first half", u"second half"}));

  Controller.sbStartClick();
  ExpectToolbar(false);
  Append("[2026/12/11 10:02] after Stop\n");
  Fakes.ChangeNotifier.Signal();
  Fakes.MainThread.PumpFor(200ms);
  EXPECT_EQ(Spoken().size(), 3u);
}

TEST_F(ReadAloudTest, StartClearsTheTranslations) {
  View.MemoT = {u"an old translation"};
  Start();
  EXPECT_TRUE(View.MemoT.empty());
}

TEST_F(ReadAloudTest, FailedDeviceTestOrErrorKeepsReadingOff) {
  struct TCase {
    const char *Name;
    bool Refuse, Throw;
    std::u16string Shown;
  } cases[] = {{"device test fails", true, false, SapiUnavailableMessage()},
               {"error raised during Start", false, true, u"no such voice"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    Fakes.SpeechEngines.Second.RefuseMarkup = Fakes.SpeechEngines.Second.RefusePlain = c.Refuse;
    Fakes.SpeechEngines.Second.ThrowOnSetVoice = c.Throw;
    View.Memo1.clear();
    Controller.sbStartClick();
    EXPECT_EQ(View.Memo1, c.Shown);
    ExpectToolbar(false);
    EXPECT_EQ(Fakes.ChangeNotifier.Open(), 0); // nothing watched
  }
  // Once the device works, Start works.
  Fakes.SpeechEngines.Second = FakeSpeechEngine{};
  Fakes.SpeechEngines.Second.VoiceList = {{u"English", u"eSpeak NG English (en-US)"}};
  Start();
}

TEST_F(ReadAloudTest, MissingChatFileIsNamedAndReadingStillStarts) {
  ::Setup.ChatFile.clear(); // what the settings make of a file that is gone
  Start();
  EXPECT_NE(View.Memo1.find(u"No chat file to read"), std::u16string::npos);
  EXPECT_TRUE(Enabled(TToolButton::sbTime));
  Controller.sbTimeClick();
  EXPECT_EQ(Spoken().size(), 1u);
}

TEST_F(ReadAloudTest, ListWarningIsShownAtStart) {
  std::filesystem::create_directories(ToPath(Fakes.AppInfo.ProgramFolder()));
  std::ofstream(ToPath(Fakes.AppInfo.ProgramFolder() + u"/WhiteList.txt"))
      << "# VELTRA MURMELO User List Format V 1.0\n";
  Start();
  EXPECT_EQ(View.Memo1, u"MURMELO speaks nothing becasue the Whitelist is empty.");
}

TEST_F(ReadAloudTest, ReadErrorIsShownOncePerStartAndTheWatchGoesOn) {
  ::Setup.ChatFilter = 2;
  ::Setup.ChatRegEx = u"(unclosed"; // the user's own pattern does not compile
  Start();
  Write("some chat\n");
  EXPECT_NE(View.Memo1.find(u"unclosed"), std::u16string::npos) << Utf16ToUtf8(View.Memo1);
  // The same error again is not shown again...
  Controller.sbTimeClick();
  const auto time = View.Memo1;
  Write("more chat\n");
  EXPECT_EQ(View.Memo1, time);
  // ...until the next Start.
  Controller.sbStartClick();
  Start();
  Write("still more\n");
  EXPECT_NE(View.Memo1.find(u"unclosed"), std::u16string::npos);
  // The user mends the pattern; the next line is read and spoken.
  ::Setup.ChatRegEx = u"^x";
  Write("good chat\n");
  EXPECT_EQ(Spoken().back(), u"good chat");
}

TEST_F(ReadAloudTest, TypedLinePassesTheDictionaryAndSpeaksWhileStopped) {
  Controller.Memo1KeyUp(u"study(cat=kitty)");
  EXPECT_EQ(Spoken(), Texts{u"I studyed kitty as kitty."});
  Controller.Memo1KeyUp(u"a cat");
  EXPECT_EQ(Spoken().back(), u"a kitty");
  Controller.Memo1KeyUp(u"");
  EXPECT_EQ(Spoken().size(), 2u);
  // The typed text stays in Memo1: nothing was shown.
  EXPECT_TRUE(View.Memo1.empty());
}

TEST_F(ReadAloudTest, SkippedDictionaryRuleIsShownBeforeTheText) {
  Dictionary.push_back({u"(bad", u"x"});
  Start();
  Write("[2026/12/11 10:00] hello\n");
  Write("[2026/12/11 10:01] again\n");
  EXPECT_EQ(Spoken(), (Texts{u"hello", u"again"}));
  ASSERT_EQ(View.Shown.size(), 3u);
  EXPECT_EQ(View.Shown[0].rfind(u"Dictionary rule skipped: (bad = x (", 0), 0u)
      << Utf16ToUtf8(View.Shown[0]);
  EXPECT_EQ(View.Shown[1], u"hello");
}

TEST_F(ReadAloudTest, SkipPurgesTheDeviceAndKeepsMemo1) {
  View.Memo1 = u"being read";
  Controller.sbSkipClick();
  EXPECT_EQ(Fakes.SpeechEngines.Second.Calls.back(), u"speak purge:.");
  EXPECT_EQ(View.Memo1, u"being read");
}

TEST_F(ReadAloudTest, TimeSignalIsScheduledFromTheFullHourAndSilentWhileStopped) {
  Fakes.Clock.Set(10, 15, 0);
  ::Setup.TimeSignal = 0;
  Controller.ScheduleTimeSignal();
  EXPECT_FALSE(View.TimerDelay.has_value()); // off
  ::Setup.TimeSignal = 30;
  Controller.ScheduleTimeSignal();
  EXPECT_EQ(View.TimerDelay, 900500);

  // Fired while stopped: says nothing, waits for the next signal.
  Fakes.Clock.Set(10, 30, 0);
  Fakes.Clock.Time.Millisecond = 500;
  Controller.TimerTimeSignalTimer();
  EXPECT_TRUE(Spoken().empty());
  EXPECT_TRUE(View.Memo1.empty());
  EXPECT_EQ(View.TimerDelay, 1800000);

  Start();
  Controller.TimerTimeSignalTimer();
  EXPECT_EQ(Spoken(), Texts{u"The time is am 10:30."});
  EXPECT_EQ(View.Memo1, u"The time is am 10:30.");
  EXPECT_EQ(View.TimerDelay, 1800000);

  Controller.sbTimeClick();
  EXPECT_EQ(Spoken().back(), u"The time is am 10:30:00.");
  EXPECT_EQ(View.Memo1, u"The time is am 10:30:00.");
}

TEST_F(ReadAloudTest, SkipButtonFollowsTheDevice) {
  const TSpeechItems devices = {{u"Voice", TSpeechType::stSpeechLib, 0, true},
                                {u"BouyomiChan", TSpeechType::stBouyomi, 0, true},
                                {u"VOICEROID＋ 結月ゆかり", TSpeechType::stVOCALOIDP, 0, true}};
  struct TCase {
    std::size_t Devices;
    std::int32_t Index;
    bool Enabled;
  } cases[] = {{0, 0, false}, {3, 0, true},  {3, 1, false},
               {3, 2, true},  {3, 3, false}, {3, -1, false}};
  for (const auto &c : cases) {
    SpeechItems.assign(devices.begin(), devices.begin() + static_cast<std::ptrdiff_t>(c.Devices));
    ::Setup.SpeechIndex = c.Index;
    View.Enabled[TToolButton::sbSkip] = !c.Enabled;
    Controller.UpdateSkipButton();
    EXPECT_EQ(Enabled(TToolButton::sbSkip), c.Enabled) << c.Devices << " devices, " << c.Index;
  }
}

TEST_F(ReadAloudTest, SetupButtonClosesTheDeviceAroundTheDialog) {
  ChooseBouyomi();
  ::Setup.SpAutoClose = true;
  ::Setup.SpAutoStart = true;
  ::Setup.BouyomiFile = Chat.Write("BouyomiChan.exe", "x");
  View.Memo1 = u"shown before";
  View.DuringDialog = [this] {
    // Closed before the dialog; the dialog's new settings apply after it.
    EXPECT_EQ(Fakes.Windows.PostedTo(platform::TWindowMessage::Close),
              std::vector<platform::TWindowHandle>{7});
    EXPECT_TRUE(Fakes.Shell.RunFiles.empty());
    Fakes.Windows.Windows.clear(); // the program has gone
    ::Setup.StayOnTop = true;
    ::Setup.OllamaisUse = true;
  };
  Controller.sbToolClick();
  EXPECT_FALSE(View.PaintedEnabled.at(0).at(TToolButton::sbTool));
  EXPECT_EQ(View.DialogsShown, 1);
  EXPECT_EQ(Fakes.Shell.RunFiles, Texts{::Setup.BouyomiFile}); // started again
  EXPECT_EQ(View.StayOnTop, true);
  EXPECT_EQ(View.TranslationPane, true);
  EXPECT_FALSE(Enabled(TToolButton::sbSkip));
  EXPECT_TRUE(Enabled(TToolButton::sbTool));
  EXPECT_EQ(View.Memo1, u"shown before"); // cancelled

  View.DuringDialog = {};
  View.ConfirmDialog = true;
  Controller.sbToolClick();
  EXPECT_TRUE(View.Memo1.empty());
}

// Confirmed settings apply to the running program at once: a time signal
// switched on is armed, one switched off is heard no more; Cancel leaves
// the timer as it was.
TEST_F(ReadAloudTest, ConfirmedSettingsRearmTheTimeSignal) {
  Fakes.Clock.Set(10, 15, 0);
  View.DuringDialog = [] { ::Setup.TimeSignal = 30; };
  Controller.sbToolClick();
  EXPECT_FALSE(View.TimerDelay.has_value()); // cancelled
  View.ConfirmDialog = true;
  Controller.sbToolClick();
  EXPECT_EQ(View.TimerDelay, 900500);
  View.DuringDialog = [] { ::Setup.TimeSignal = 0; };
  Controller.sbToolClick();
  EXPECT_FALSE(View.TimerDelay.has_value());
}

TEST_F(ReadAloudTest, ClosingClosesTheSpeechProgramOnlyWhileReading) {
  ChooseBouyomi();
  ::Setup.SpAutoClose = true;
  Controller.OpenSpeechDevice(); // the window's first show
  Controller.FormDestroy();
  EXPECT_TRUE(Fakes.Windows.PostedTo(platform::TWindowMessage::Close).empty());

  Start();
  Controller.FormDestroy();
  EXPECT_EQ(Fakes.Windows.PostedTo(platform::TWindowMessage::Close),
            std::vector<platform::TWindowHandle>{7});
}

// A device that fails must not take the program with it: the error is
// shown in Memo1 and the handler still does its last steps.
TEST_F(ReadAloudTest, DeviceErrorsAreShownAndHandlersFinish) {
  Start();
  ::Setup.TimeSignal = 1;
  Fakes.SpeechEngines.Second.ThrowOnSetVoice = true;
  for (const auto &handler :
       {+[](TReadAloud &c) { c.sbTimeClick(); }, +[](TReadAloud &c) { c.Memo1KeyUp(u"typed"); },
        +[](TReadAloud &c) { c.TimerTimeSignalTimer(); }}) {
    View.Memo1.clear();
    View.TimerDelay.reset();
    EXPECT_NO_THROW(handler(Controller));
    EXPECT_EQ(View.Memo1, u"no such voice");
  }
  EXPECT_TRUE(View.TimerDelay.has_value()); // the timer signal is armed again

  // A voice of the first engine whose outputs cannot be listed.
  Fakes.SpeechEngines.HasFirst = true;
  Fakes.SpeechEngines.First.VoiceList = {{u"Voice", u"speech-dispatcher voice"}};
  Fakes.SpeechEngines.First.ThrowOnOutputs = true;
  SapiLoadVoices();
  BuildSpeechItems();
  ::Setup.SpeechIndex = 0;
  View.Memo1.clear();
  EXPECT_NO_THROW(Controller.OpenSpeechDevice());
  EXPECT_EQ(View.Memo1, u"outputs unavailable");
  EXPECT_TRUE(Enabled(TToolButton::sbSkip));
  Controller.sbStartClick(); // Stop
  EXPECT_NO_THROW(Controller.sbToolClick());
  EXPECT_TRUE(Enabled(TToolButton::sbTool));
}

} // namespace
