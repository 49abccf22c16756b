// The program as a shell starts it: its command line, parsed and run for real,
// and the data it finds relative to the folder it is installed in.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "app/uCommandLine.h"
#include "app/uProductPage.h"
#include "murmelo_version.h"

using TAction = TCommandLine::TAction;

namespace {

struct TRun {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

TRun RunProgram(const QStringList &arguments, const QProcessEnvironment &environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(MURMELO_PROGRAM), arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
    return {};
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

class TestProgramStart : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void parses_data();
  void parses();
  void settingsFolderMustBeAFolder();
  void program_data();
  void program();
  void productPageFromTheInstallPrefix();

private:
  QTemporaryDir FFolder;
};

void TestProgramStart::initTestCase() { QVERIFY(FFolder.isValid()); }

void TestProgramStart::parses_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<TAction>("action");
  QTest::addColumn<QString>("message"); // a part of it
  QTest::addColumn<bool>("leftForQt");
  QTest::addColumn<QString>("settingsFolder");
  QTest::addColumn<bool>("quit");

  const QString cwd = QDir::currentPath();
  QTest::newRow("nothing") << QStringList{} << TAction::Run << QString() << false << QString()
                           << false;
  QTest::newRow("settings") << QStringList{QStringLiteral("--settings"), QStringLiteral("/p/two/")}
                            << TAction::Run << QString() << false << QStringLiteral("/p/two")
                            << false;
  QTest::newRow("relative settings, quit")
      << QStringList{QStringLiteral("--settings=two"), QStringLiteral("--quit-after-start")}
      << TAction::Run << QString() << false << cwd + QStringLiteral("/two") << true;
  QTest::newRow("help wins") << QStringList{QStringLiteral("--bogus"), QStringLiteral("-h")}
                             << TAction::ShowHelp << QStringLiteral("Usage: murmelo [options]")
                             << false << QString() << false;
  QTest::newRow("version") << QStringList{QStringLiteral("--version")} << TAction::ShowVersion
                           << QStringLiteral("murmelo " MURMELO_VERSION_TEXT "\n") << false
                           << QString() << false;
  QTest::newRow("unknown") << QStringList{QStringLiteral("--bogus")} << TAction::Fail
                           << QStringLiteral("murmelo: Unknown option 'bogus'.") << false
                           << QString() << false;
  QTest::newRow("stray argument") << QStringList{QStringLiteral("chat.txt")} << TAction::Fail
                                  << QStringLiteral("unexpected argument 'chat.txt'") << false
                                  << QString() << false;
  QTest::newRow("missing value") << QStringList{QStringLiteral("--settings")} << TAction::Fail
                                 << QStringLiteral("Missing value after '--settings'") << false
                                 << QString() << false;
  // Qt's application object takes these out; until it has, they are not ours
  // to refuse.
  QTest::newRow("Qt's option") << QStringList{QStringLiteral("-style"), QStringLiteral("fusion")}
                               << TAction::Fail << QString() << true << QString() << false;
  QTest::newRow("Qt's option and a mistake")
      << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                     QStringLiteral("--nope")}
      << TAction::Fail << QStringLiteral("Unknown option 'nope'.") << false << QString() << false;
}

void TestProgramStart::parses() {
  QFETCH(QStringList, arguments);
  QFETCH(TAction, action);
  QFETCH(QString, message);
  QFETCH(bool, leftForQt);
  QFETCH(QString, settingsFolder);
  QFETCH(bool, quit);
  const TCommandLine parsed = ParseCommandLine(QStringList{QStringLiteral("murmelo")} + arguments);
  QCOMPARE(parsed.Action, action);
  QVERIFY2(parsed.Message.contains(message), qPrintable(parsed.Message));
  QCOMPARE(parsed.LeftForQt, leftForQt);
  QCOMPARE(parsed.SettingsFolder, settingsFolder);
  QCOMPARE(parsed.QuitAfterStart, quit);
}

void TestProgramStart::settingsFolderMustBeAFolder() {
  QFile file(FFolder.filePath(QStringLiteral("Setup.ini")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  const TCommandLine parsed =
      ParseCommandLine({QStringLiteral("murmelo"), QStringLiteral("--settings"), file.fileName()});
  QCOMPARE(parsed.Action, TAction::Fail);
  QVERIFY(parsed.Message.contains(file.fileName()));
}

void TestProgramStart::program_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("windowSystem");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("err");

  // Help and version need no window system: they work on a text console.
  QTest::newRow("help") << QStringList{QStringLiteral("--help")} << false << 0
                        << QStringLiteral("--settings <folder>") << QString();
  QTest::newRow("version") << QStringList{QStringLiteral("-v")} << false << 0
                           << QStringLiteral("murmelo " MURMELO_VERSION_TEXT) << QString();
  QTest::newRow("unknown") << QStringList{QStringLiteral("--bogus")} << false << 2 << QString()
                           << QStringLiteral("Unknown option 'bogus'");
  QTest::newRow("Qt's option, then ours wrong")
      << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("x")}
      << true << 2 << QString() << QStringLiteral("unexpected argument 'x'");
  QTest::newRow("start and quit") << QStringList{QStringLiteral("-platform"),
                                                 QStringLiteral("offscreen"),
                                                 QStringLiteral("--quit-after-start"),
                                                 QStringLiteral("--settings"),
                                                 FFolder.filePath(QStringLiteral("second"))}
                                  << true << 0
                                  << QStringLiteral("MURMELO3 ver." MURMELO_VERSION_TEXT
                                                    "\nSettings: ") +
                                         FFolder.filePath(QStringLiteral("second"))
                                  << QString();
}

void TestProgramStart::program() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, windowSystem);
  QFETCH(int, exitCode);
  QFETCH(QString, out);
  QFETCH(QString, err);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), FFolder.filePath(QStringLiteral("config")));
  if (!windowSystem)
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
      environment.remove(QLatin1String(name));
  const TRun run = RunProgram(arguments, environment);
  QVERIFY2(run.ExitCode == exitCode, qPrintable(run.Out + run.Err));
  QVERIFY2(run.Out.contains(out), qPrintable(run.Out));
  QVERIFY2(run.Err.contains(err), qPrintable(run.Err));
}

void TestProgramStart::productPageFromTheInstallPrefix() {
  const QDir root(FFolder.path());
  QVERIFY(root.mkpath(QStringLiteral("usr/bin")) &&
          root.mkpath(QStringLiteral("usr/share/murmelo")));
  const QString bin = root.filePath(QStringLiteral("usr/bin"));
  const QString installed = root.filePath(QStringLiteral("usr/share/murmelo/murmelo-ja.html"));
  QFile page(installed);
  QVERIFY(page.open(QIODevice::WriteOnly));
  page.close();
  QCOMPARE(ProductPageAddress(true, bin), QUrl::fromLocalFile(installed).toString());
  // A page beside the executable (a build tree) comes first.
  QVERIFY(QFile::copy(installed, bin + QStringLiteral("/murmelo-ja.html")));
  QCOMPARE(ProductPageAddress(true, bin),
           QUrl::fromLocalFile(bin + QStringLiteral("/murmelo-ja.html")).toString());
}

QTEST_MAIN(TestProgramStart)
#include "tst_ProgramStart.moc"
