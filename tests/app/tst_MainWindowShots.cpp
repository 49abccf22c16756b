// Renders the main window in both styles to PNG files in $MURMELO_SHOT_DIR,
// for a person to look at; it fails only when nothing can be written (or the
// chat is not read). main-window-reading.png is the README's picture
// (docs/main-window-reading.png).
#include <fstream>

#include <QDir>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include "app/uFrmMain.h"
#include "app/uVCLTheme.h"
#include "settings/uSetup.h"
#include "speech/uSpeech.h"
#include "tests/app/AppTestEnvironment.h"
#include "text/uMessages.h"

namespace {

QString ShotFolder() {
  const QString folder = qEnvironmentVariable("MURMELO_SHOT_DIR");
  if (!folder.isEmpty())
    QDir().mkpath(folder);
  return folder;
}

} // namespace

class TestMainWindowShots : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void shots_data();
  void shots();
  void readingSecondLifeChat();
  void japanese();
};

void TestMainWindowShots::shots_data() {
  QTest::addColumn<bool>("light");
  QTest::newRow("light") << true;
  QTest::newRow("dark") << false;
}

void TestMainWindowShots::shots() {
  QFETCH(bool, light);
  const QString folder = ShotFolder();
  if (folder.isEmpty())
    QSKIP("MURMELO_SHOT_DIR is not set");

  AppTestEnvironment env("en_US.UTF-8", light);
  Setup.OllamaisUse = true;
  SpeechItems = {{u"BouyomiChan", TSpeechType::stBouyomi, 0, true}};
  RefreshLightMode();
  TFrmMain window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  window.ShowText(u"Bob Smith: Good evening, everyone!\r\nAlice: Hi Bob, welcome back.");
  window.findChild<QPlainTextEdit *>(QStringLiteral("MemoT"))
      ->appendPlainText(QStringLiteral("Bob Smith: Good evening, everyone! (translated)"));
  QCOMPARE(ActiveStyleName(), light ? LightStyleName() : DarkStyleName());

  const QString name =
      QStringLiteral("main-window-%1.png").arg(QLatin1String(light ? "light" : "dark"));
  QVERIFY(window.grab().save(QDir(folder).filePath(name)));

  // The flat buttons' hover plate.
  auto *setupButton = window.findChild<QToolButton *>(QStringLiteral("sbTool"));
  QTest::mouseMove(setupButton);
  QTRY_VERIFY(setupButton->underMouse());
  const QString hover =
      QStringLiteral("main-window-%1-hover.png").arg(QLatin1String(light ? "light" : "dark"));
  QVERIFY(window.grab().save(QDir(folder).filePath(hover)));
}

// A Second Life viewer's local chat, read for real as it grows.
void TestMainWindowShots::readingSecondLifeChat() {
  const QString folder = ShotFolder();
  if (folder.isEmpty())
    QSKIP("MURMELO_SHOT_DIR is not set");
  ReadingEnvironment env;
  const auto logs = env.Folder.Path() / "home" / ".secondlife" / "ann_resident";
  std::filesystem::create_directories(logs);
  std::ofstream(logs / "chat.txt").flush();
  RefreshLightMode();
  TFrmMain window;
  Setup.ChatUse = true;
  Setup.ChatType = 1;
  Setup.ChatFilter = 1;
  Setup.SLAvatar = u"ann_resident";
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  window.findChild<QToolButton *>(QStringLiteral("sbStart"))->click();

  std::ofstream(logs / "chat.txt", std::ios::app)
      << "[2026/12/11 21:04]  Bob (bob.smith): Good evening, everyone!\n"
         "[2026/12/11 21:04]  Carol (carol.fox): Hi Bob, the party starts at nine.\n";
  auto *memo = window.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
  QTRY_VERIFY(memo->toPlainText().contains(QStringLiteral("Carol")));
  QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("main-window-reading.png"))));
}

// Japanese chat and the program's Japanese messages: with a Japanese font
// installed every character is drawn.
void TestMainWindowShots::japanese() {
  const QString folder = ShotFolder();
  if (folder.isEmpty())
    QSKIP("MURMELO_SHOT_DIR is not set");
  AppTestEnvironment env("ja_JP.UTF-8");
  Setup.OllamaisUse = true;
  RefreshLightMode();
  TFrmMain window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  JapaneseMessages = true;
  window.ShowText(u"花子 : こんばんは、みなさん！　今夜のイベントは９時からです。\r\n" +
                  StudiedMessage(u"MURMELO", u"ムルメロ") + u"\r\n" + CurrentTimeText());
  window.findChild<QPlainTextEdit *>(QStringLiteral("MemoT"))
      ->appendPlainText(QStringLiteral("Bob : 皆さん、こんばんは！（翻訳）"));
  QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("main-window-ja.png"))));
}

QTEST_MAIN(TestMainWindowShots)
#include "tst_MainWindowShots.moc"
