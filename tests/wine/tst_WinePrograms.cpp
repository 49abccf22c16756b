// The Windows reading programs for real: stand-ins built from plain Win32
// run under Wine on a private display, and the program reaches them through
// its helper there, as it does on a user's computer. Each stand-in records
// what it received in a file beside it.
#include <csignal>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include "Lib/uFileUtils.h"
#include "Lib/uVTUtils.Win.h"
#include "app/uFrmMain.h"
#include "platform/linux/LinuxShell.h"
#include "platform/linux/LinuxWindows.h"
#include "speech/uSpBOUYOMI.h"
#include "speech/uSpVOICEROIDEx.h"
#include "tests/app/AppTestEnvironment.h"
#include "tests/wine/WineTestEnvironment.h"

namespace lx = platform::linux_impl;
namespace fs = std::filesystem;

namespace {

// The program's surroundings under a Japanese locale with the real window
// service and shell over a helper of its own; the device list built as at
// program start (one voice of our own first, so 琴葉茜 is device 3).
struct Session {
  explicit Session(const TWineTestEnvironment &wine) : Wine(wine.HelperSetup()) {
    platform::Services.Windows = &Windows;
    platform::Services.Shell = &Shell;
    platform::Services.MainThread = MainThread.Queue();
    platform::Services.ChangeNotifier = &Notifier;
    Env.SpeechEngines.HasFirst = false;
    Env.SpeechEngines.Second.VoiceList = {{u"English", u"eSpeak NG English (en-US)"}};
    SapiLoadVoices();
    BuildSpeechItems();
    LoadDictionary();
  }
  static std::int32_t Device(const std::u16string &name) {
    for (size_t k = 0; k < SpeechItems.size(); ++k)
      if (SpeechItems[k].Name == name)
        return static_cast<std::int32_t>(k);
    return -1;
  }

  AppTestEnvironment Env{"ja_JP.UTF-8"};
  lx::TWineHelper Wine;
  lx::TLinuxWindows Windows{&Wine};
  lx::TLinuxShell Shell{&Wine};
  lx::TLinuxChangeNotifier Notifier;
  TQtMainThread MainThread;
};

QStringList Lines(const std::vector<std::string> &lines) {
  QStringList list;
  for (const auto &line : lines)
    list << QString::fromStdString(line);
  return list;
}

} // namespace

class TestWinePrograms : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase() { FWine.reset(); }
  void typedLineReachesTheSecondVariantAndTheClipboardComesBack();
  void skipStopsAndCloseClosesTheSecondVariant();
  void startLaunchesThroughTheStartMenuShortcut();
  void firstVariantReadsTheClipboardOnItsCommands();
  void bouyomiIsStartedOnceAndClosedByItsWindow();

private:
  std::unique_ptr<TWineTestEnvironment> FWine;
};

void TestWinePrograms::initTestCase() {
  FWine = std::make_unique<TWineTestEnvironment>();
  if (!FWine->Available())
    QSKIP(("No Wine to run the Windows programs under: " + FWine->Reason()).c_str());
}

void TestWinePrograms::typedLineReachesTheSecondVariantAndTheClipboardComesBack() {
  const fs::path exe = FWine->StandIn("StandInVoiceroidEx", "VOICEROID.exe");
  FWine->Launch(exe, {"--caption", "VOICEROID＋ 琴葉茜"});
  QCOMPARE(FWine->Recorded(exe, 1).size(), std::size_t{1});

  auto s = std::make_unique<Session>(*FWine);
  SetClipboardText(u"ユーザーのクリップボード");
  s->Env.Folder.Write("Setup.ini", "[Device]\nIndex=3\n");
  {
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(SpeechItems[static_cast<size_t>(Setup.SpeechIndex)].Name, std::u16string(u"琴葉茜"));
    auto *start = window.findChild<QToolButton *>(QStringLiteral("sbStart"));
    start->click();
    QCOMPARE(start->text(), QStringLiteral("Stop"));
    auto *memo = window.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    memo->setFocus();
    // Japanese is typed through the input method, which commits whole words.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("こんにちは、茜ちゃん"));
    QApplication::sendEvent(memo, &typed);
    QTest::keyClick(memo, Qt::Key_Return);
    const QStringList expected{
        QStringLiteral("stop"), QStringLiteral("play\tムルメロ に接続しました。\t13\t13"),
        QStringLiteral("stop"), QStringLiteral("play\tこんにちは、茜ちゃん\t10\t10")};
    QCOMPARE(Lines(FWine->Recorded(exe, 5)).mid(1), expected);
    QCOMPARE(GetClipboardText(), std::u16string(u"ユーザーのクリップボード"));
  }
  // The helper ends with the program.
  const pid_t helper = s->Wine.Pid();
  QVERIFY(helper != 0);
  s.reset();
  QVERIFY(kill(helper, 0) != 0);
}

void TestWinePrograms::skipStopsAndCloseClosesTheSecondVariant() {
  const fs::path exe = FWine->StandIn("StandInVoiceroidEx", "VOICEROID.exe");
  FWine->Launch(exe, {"--caption", "VOICEROID＋ 琴葉葵"});
  QCOMPARE(FWine->Recorded(exe, 1).size(), std::size_t{1});
  Session s(*FWine);
  const std::int32_t aoi = Session::Device(u"琴葉葵");
  StartSpeechDevice(aoi, false, u"");
  QCOMPARE(SkipSpeech(aoi), std::u16string(u"スキップしました。"));
  QCOMPARE(Lines(FWine->Recorded(exe, 2)).mid(1), QStringList{QStringLiteral("stop")});
  StopSpeechDevice(aoi, true);
  QCOMPARE(Lines(FWine->Recorded(exe, 3)).mid(2), QStringList{QStringLiteral("close")});
  QTRY_VERIFY(!FindVoiceroidExWindow(0));
}

void TestWinePrograms::startLaunchesThroughTheStartMenuShortcut() {
  Session s(*FWine);
  const std::int32_t yukari = Session::Device(u"結月ゆかり EX");
  QVERIFY(!SpeechItems[static_cast<size_t>(yukari)].Enabled);
  // The program as its installer leaves it: a launcher in the Start menu of
  // the prefix, here with the second window class and a starred caption.
  const fs::path exe = FWine->StandIn("StandInVoiceroidEx", "VOICEROID.exe");
  const fs::path work = exe.parent_path() / "work";
  fs::create_directories(work);
  const fs::path link = ToPath(VoiceroidExShortcut(2));
  fs::create_directories(link.parent_path());
  const std::string arguments = "--suffix 0.33c0d9d --caption \"VOICEROID＋ 結月ゆかり EX*\"";
  QCOMPARE(FWine->Run(FWine->StandIn("MakeShortcut", "MakeShortcut.exe"),
                      {FWine->WindowsPath(link), FWine->WindowsPath(exe), arguments,
                       FWine->WindowsPath(work)}),
           0);
  QVERIFY(VoiceroidExInstalled(2));

  StartSpeechDevice(yukari, true, u"");
  const auto started = FWine->Recorded(exe, 1);
  QCOMPARE(Lines(started),
           QStringList{QString::fromStdString("started\t--suffix 0.33c0d9d --caption VOICEROID＋ "
                                              "結月ゆかり EX*\t" +
                                              FWine->WindowsPath(work))});
  QTRY_VERIFY(FindVoiceroidExWindow(2));
  StartSpeechDevice(yukari, true, u""); // already running: not started again
  QTest::qWait(1500);
  QCOMPARE(FWine->Recorded(exe, 2, std::chrono::milliseconds(0)).size(), std::size_t{1});

  QCOMPARE(SpeakText(yukari, 100, 0, u"ゆかりです"), std::u16string(u"ゆかりです"));
  QCOMPARE(Lines(FWine->Recorded(exe, 3)).mid(1),
           (QStringList{QStringLiteral("stop"), QStringLiteral("play\tゆかりです\t5\t5")}));
  StopSpeechDevice(yukari, true);
  QCOMPARE(Lines(FWine->Recorded(exe, 4)).mid(3), QStringList{QStringLiteral("close")});
}

void TestWinePrograms::firstVariantReadsTheClipboardOnItsCommands() {
  const fs::path exe = FWine->StandIn("StandInVoiceroidPlus", "VOICEROID.exe");
  FWine->Launch(exe, {});
  QCOMPARE(FWine->Recorded(exe, 1).size(), std::size_t{1});
  Session s(*FWine);
  SetClipboardText(u"元のテキスト");
  const std::int32_t yukari = Session::Device(u"結月ゆかり");
  QCOMPARE(SpeakText(yukari, 100, 0, u"<b>ゆかり</b>です"), std::u16string(u"<b>ゆかり</b>です"));
  QCOMPARE(Lines(FWine->Recorded(exe, 3)).mid(1),
           (QStringList{QStringLiteral("command\t46"), QStringLiteral("command\t56\tゆかりです")}));
  QCOMPARE(GetClipboardText(), std::u16string(u"元のテキスト"));
  StopSpeechDevice(yukari, true);
  QCOMPARE(Lines(FWine->Recorded(exe, 4)).mid(3), QStringList{QStringLiteral("close")});
}

void TestWinePrograms::bouyomiIsStartedOnceAndClosedByItsWindow() {
  Session s(*FWine);
  const fs::path exe = FWine->StandIn("StandInBouyomi", "BouyomiChan.exe");
  const std::int32_t bouyomi = Session::Device(u"BouyomiChan");
  StartSpeechDevice(bouyomi, true, FromPath(exe));
  QCOMPARE(FWine->Recorded(exe, 1).size(), std::size_t{1});
  QTRY_VERIFY(FindBouyomiWindow());
  StartSpeechDevice(bouyomi, true, FromPath(exe));
  QTest::qWait(1500);
  QCOMPARE(FWine->Recorded(exe, 2, std::chrono::milliseconds(0)).size(), std::size_t{1});
  StopSpeechDevice(bouyomi, true);
  QCOMPARE(Lines(FWine->Recorded(exe, 2)).mid(1), QStringList{QStringLiteral("close")});
  QTRY_VERIFY(!FindBouyomiWindow());
}

QTEST_MAIN(TestWinePrograms)
#include "tst_WinePrograms.moc"
