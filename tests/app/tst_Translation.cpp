// Translation end to end: the real main window with translation switched on
// in Setup.ini, the real inotify watch, the Qt event loop serving the
// workers, the real HTTP client and the stand-in server, which translates
// a text into capitals between brackets; the speech engine records. The
// controller's translation flows are tested without a window
// (tests/platform/ReadAloudTranslationTest).
#include <fstream>

#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include "app/uFrmMain.h"
#include "llm/uOllamaThreads.h"
#include "platform/linux/LinuxHttpClient.h"
#include "tests/app/AppTestEnvironment.h"
#include "tests/fakes/OllamaStandIn.h"

class TestTranslation : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void chatAndTypedLinesAreTranslatedShownAndSpokenInOrder();
};

void TestTranslation::chatAndTypedLinesAreTranslatedShownAndSpokenInOrder() {
  ReadingEnvironment env;
  platform::linux_impl::TLinuxHttpClient http;
  platform::Services.HttpClient = &http;
  TOllamaStandIn server;
  SetOllamaPort(server.Port());
  const auto chat = env.Folder.Path() / "chat.txt";
  std::ofstream(chat) << "[2026/12/11 9:59] said before Start\n";
  std::ofstream(ToPath(env.AppInfo.ProgramFolder()) / "Setup.ini")
      << "[TextChat]\nUse=1\nTargetFile=" << chat.string()
      << "\n[Ollama]\nisUse=1\nHost=127.0.0.1\n";
  auto &said = env.SpeechEngines.Second.Spoken;
  {
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *memo1 = window.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    auto *memoT = window.findChild<QPlainTextEdit *>(QStringLiteral("MemoT"));
    auto *start = window.findChild<QToolButton *>(QStringLiteral("sbStart"));
    QVERIFY(memoT->isVisible()); // the pane follows the setting
    start->click();
    QCOMPARE(start->text(), QStringLiteral("Stop"));
    said.clear(); // the greeting

    // Each line is shown at once; the translations follow in order.
    for (const char *line : {"hello there", "good night", "see you"}) {
      std::ofstream(chat, std::ios::app) << "[2026/12/11 10:00] " << line << "\n";
      QTRY_COMPARE(memo1->toPlainText(), QString::fromUtf8(line));
    }
    const std::vector<std::u16string> translated{u"[HELLO THERE]", u"[GOOD NIGHT]", u"[SEE YOU]"};
    QTRY_VERIFY(said == translated);
    QCOMPARE(memoT->toPlainText(), QStringLiteral("[HELLO THERE]\n[GOOD NIGHT]\n[SEE YOU]"));

    // A typed line goes to the model as a prompt; its answer follows.
    memo1->setFocus();
    QTest::keyClicks(memo1, QStringLiteral("how are you"));
    QTest::keyClick(memo1, Qt::Key_Return);
    QTRY_COMPARE(said.size(), std::size_t{4});
    QVERIFY(said.back() == u"[HOW ARE YOU]");
    QVERIFY(memoT->toPlainText().endsWith(QStringLiteral("\n[HOW ARE YOU]")));

    start->click();
    QCOMPARE(start->text(), QStringLiteral("Start"));
  }
  // The stopped run unloads the model and ends.
  QTRY_VERIFY(WaitForOllamaThreads(std::chrono::milliseconds(0)));
  const auto requests = server.Requests();
  QVERIFY(requests.back().Body.find("\"keep_alive\": 0") != std::string::npos);
  SetOllamaPort(OllamaDefaultPort);
}

QTEST_MAIN(TestTranslation)
#include "tst_Translation.moc"
