// Renders every page of the settings dialog in both styles, at its smallest
// and at a large size, to PNG files in $MURMELO_SHOT_DIR for a person to look
// at; settings-dialog.png is the README's picture (docs/settings-dialog.png). It fails when a
// control is cut off by the dialog or overlaps another, or when nothing can be written.
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "app/uFrmSetup.h"
#include "app/uVCLTheme.h"
#include "settings/uSetup.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/SetupDialogEnvironment.h"

namespace {

QString ShotFolder() {
  const QString folder = qEnvironmentVariable("MURMELO_SHOT_DIR");
  if (!folder.isEmpty())
    QDir().mkpath(folder);
  return folder;
}

bool IsControl(const QWidget *widget) {
  return qobject_cast<const QAbstractButton *>(widget) != nullptr ||
         qobject_cast<const QComboBox *>(widget) != nullptr ||
         qobject_cast<const QLineEdit *>(widget) != nullptr ||
         qobject_cast<const QSpinBox *>(widget) != nullptr ||
         qobject_cast<const QLabel *>(widget) != nullptr;
}

// The controls shown on the current page and the dialog's buttons, each
// inside the dialog, none over another.
void CheckLayout(const QDialog &dialog) {
  QList<QPair<QString, QRect>> shown;
  for (const QWidget *widget : dialog.findChildren<QWidget *>()) {
    if (!widget->isVisible() || !IsControl(widget) || widget->objectName().isEmpty() ||
        widget->objectName().startsWith(QLatin1String("qt_")))
      continue;
    const QLabel *label = qobject_cast<const QLabel *>(widget);
    if (label != nullptr && label->text().isEmpty())
      continue;
    const QRect area(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
    QVERIFY2(dialog.rect().contains(area),
             qPrintable(widget->objectName() + QLatin1String(" is cut off")));
    for (const auto &[name, other] : shown)
      QVERIFY2(!area.intersects(other),
               qPrintable(widget->objectName() + QLatin1String(" overlaps ") + name));
    shown.append({widget->objectName(), area});
    // A caption wider than its control is cut.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
      QVERIFY2(button->sizeHint().width() <= button->width() + 1,
               qPrintable(widget->objectName() + QLatin1String("'s caption is cut")));
    if (label != nullptr && !label->wordWrap())
      QVERIFY2(label->sizeHint().width() <= label->width() + 1,
               qPrintable(widget->objectName() + QLatin1String("'s caption is cut")));
  }
}

} // namespace

class TestSetupDialogShots : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void pages_data();
  void pages();
  void readmePicture();
};

void TestSetupDialogShots::pages_data() {
  QTest::addColumn<bool>("light");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<int>("device");
  // At the smallest size with a voice chosen, large with Bouyomi-chan (its
  // path row and program boxes shown).
  QTest::newRow("light") << true << QSize(640, 390) << QString() << 0;
  QTest::newRow("dark") << false << QSize(640, 390) << QString() << 0;
  QTest::newRow("light-large") << true << QSize(1100, 720) << QStringLiteral("-large") << 2;
  QTest::newRow("dark-large") << false << QSize(1100, 720) << QStringLiteral("-large") << 2;
}

void TestSetupDialogShots::pages() {
  QFETCH(bool, light);
  QFETCH(QSize, size);
  QFETCH(QString, suffix);
  QFETCH(int, device);
  const QString folder = ShotFolder();

  SetupDialogEnvironment env("en_US.UTF-8", light);
  const auto home = env.Folder.Path() / "home";
  std::filesystem::create_directories(home / ".secondlife/ann_resident");
  std::ofstream(home / ".secondlife/ann_resident/settings_per_account.xml").flush();
  std::ofstream(home / "chat.txt").flush();
  Setup.ChatUse = true;
  // At the smallest size the note on a chat file not there yet takes room.
  Setup.ChatFile = FromPath(home / (device == 0 ? "later.txt" : "chat.txt"));
  Setup.SLAvatar = u"ann_resident";
  Setup.OllamaisUse = true;
  Setup.OllamaHost = u"127.0.0.1";
  Setup.TimeSignal = 30;
  Setup.SpeechIndex = device;
  RefreshLightMode();
  TFrmSetup dialog;

  const QStringList pageNames{QStringLiteral("chat"), QStringLiteral("speech"),
                              QStringLiteral("translate"), QStringLiteral("system")};
  WhenModal<TFrmSetup>([&](TFrmSetup *shown) {
    shown->resize(size);
    QCOMPARE(ActiveStyleName(), light ? LightStyleName() : DarkStyleName());
    auto *models = shown->findChild<QComboBox *>(QStringLiteral("cbOllamaModel"));
    QTRY_COMPARE(models->count(), 2);
    auto *pages = shown->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    for (int page = 0; page < pages->count(); ++page) {
      pages->setCurrentIndex(page);
      QTest::qWait(20);
      CheckLayout(*shown);
      if (folder.isEmpty())
        continue;
      const QString name =
          QStringLiteral("settings-dialog-%1-%2%3.png")
              .arg(QLatin1String(light ? "light" : "dark"), pageNames[page], suffix);
      QVERIFY(shown->grab().save(QDir(folder).filePath(name)));
    }
    // A fetch under way: the busy indicator turns, Connect waits.
    env.Server.SetDelay(std::chrono::milliseconds(500));
    shown->findChild<QAbstractButton *>(QStringLiteral("btOllamaHostConnect"))->click();
    pages->setCurrentIndex(2);
    QTest::qWait(100);
    if (!folder.isEmpty())
      QVERIFY(shown->grab().save(
          QDir(folder).filePath(QStringLiteral("settings-dialog-%1-translate-busy%2.png")
                                    .arg(QLatin1String(light ? "light" : "dark"), suffix))));
    pages->setCurrentIndex(0);
    shown->reject();
  });
  dialog.Execute();
}

// A Second Life viewer's avatar chosen, its log format read.
void TestSetupDialogShots::readmePicture() {
  const QString folder = ShotFolder();
  if (folder.isEmpty())
    QSKIP("MURMELO_SHOT_DIR is not set");
  SetupDialogEnvironment env;
  const auto home = env.Folder.Path() / "home";
  for (const char *avatar : {"ann_resident", "bob_smith"}) {
    std::filesystem::create_directories(home / ".secondlife" / avatar);
    std::ofstream(home / ".secondlife" / avatar / "settings_per_account.xml").flush();
  }
  Setup.ChatUse = true;
  Setup.ChatType = 1;
  Setup.SLAvatar = u"ann_resident";
  Setup.ChatFilter = 1;
  Setup.SLTranslate = 1;
  RefreshLightMode();
  TFrmSetup dialog;
  WhenModal<TFrmSetup>([&](TFrmSetup *shown) {
    QTest::qWait(20);
    QVERIFY(shown->grab().save(QDir(folder).filePath(QStringLiteral("settings-dialog.png"))));
    shown->reject();
  });
  dialog.Execute();
}

QTEST_MAIN(TestSetupDialogShots)
#include "tst_SetupDialogShots.moc"
