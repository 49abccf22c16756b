// The real settings dialog, offscreen: its form, the wiring of every user
// action to the dialog's rules (tested on their own in tests/control), the
// model list from the stand-in server, the file dialogs, the viewers'
// folders in a temporary home and the theme.
#include <filesystem>
#include <fstream>
#include <memory>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "Lib/uFileUtils.h"
#include "Lib/uIniFile.h"
#include "app/uFrmMain.h"
#include "app/uFrmSetup.h"
#include "app/uFrmSetupWidgets.h"
#include "app/uVCLTheme.h"
#include "settings/uSetup.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/SetupDialogEnvironment.h"

namespace {

template <typename T> T *Find(const QWidget &window, const char *name) {
  T *child = window.findChild<T *>(QLatin1String(name));
  if (child == nullptr)
    qFatal("no child named %s", name);
  return child;
}

// Every control's state, to compare two moments of the dialog.
QStringList StateOf(const QWidget &dialog) {
  QStringList state;
  for (const QWidget *widget : dialog.findChildren<QWidget *>()) {
    QString value;
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
      value = edit->text();
    else if (const auto *combo = qobject_cast<const QComboBox *>(widget))
      value = QStringLiteral("%1/%2").arg(combo->currentText()).arg(combo->count());
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
      value = button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    else if (const auto *number = qobject_cast<const QSpinBox *>(widget))
      value = QString::number(number->value());
    else
      continue;
    if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
      continue;
    state << QStringLiteral("%1=%2 %3 %4")
                 .arg(widget->objectName(), value)
                 .arg(widget->isEnabled())
                 .arg(widget->isVisibleTo(&dialog));
  }
  return state;
}

// The user picks an entry from a drop-down, as a click in its list does.
void Pick(QComboBox *combo, const QString &text) {
  const int index = combo->findText(text);
  QVERIFY2(index >= 0, qPrintable(text));
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

std::filesystem::path MakeFile(const std::filesystem::path &path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path).flush();
  return path;
}

// Closes the error box that comes next, noting its text.
void ExpectErrorBox(QString &text) {
  WhenModal<QMessageBox>([&text](QMessageBox *box) {
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
}

QStringList Items(const QComboBox *combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  return items;
}

} // namespace

class TestSetupDialog : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void cleanup();
  void formAndControls();
  void cancelAfterDefaultLeavesSetupAlone();
  void defaultThenRestore();
  void modelListFromTheServer();
  void connectTwiceListsEachModelOnce();
  void hostsAndServerErrors();
  void deviceRulesAndSearch();
  void perDeviceValuesAudioOutAndTimeSignal();
  void chatSourceAvatarsAndBrowse();
  void themeFollowsTheDesktopWhileOpen();

private:
  // Opens the dialog; steps act on it while it is shown (and press OK or
  // Cancel themselves). The result of Execute.
  bool Open(const std::function<void()> &steps);
  void Click(const char *name) { Find<QPushButton>(*Dialog, name)->click(); }
  QComboBox *Combo(const char *name) { return Find<QComboBox>(*Dialog, name); }

  std::unique_ptr<SetupDialogEnvironment> Env;
  std::unique_ptr<TFrmSetup> Dialog;
};

void TestSetupDialog::init() {
  Env = std::make_unique<SetupDialogEnvironment>();
  RefreshLightMode();
  Dialog = std::make_unique<TFrmSetup>();
}

void TestSetupDialog::cleanup() {
  Dialog.reset();
  Env.reset();
}

bool TestSetupDialog::Open(const std::function<void()> &steps) {
  WhenModal<TFrmSetup>([steps](TFrmSetup *) { steps(); });
  return Dialog->Execute();
}

void TestSetupDialog::formAndControls() {
  QCOMPARE(FrmSetup, Dialog.get());
  QCOMPARE(Dialog->windowTitle(), QStringLiteral("Tool"));
  QCOMPARE(Dialog->size(), QSize(640, 390));
  QCOMPARE(Dialog->minimumSize(), QSize(640, 390));
  auto *pages = Find<QTabWidget>(*Dialog, "PageControl1");
  QCOMPARE(pages->count(), 4);
  const QStringList pageNames{QStringLiteral("Chat Text"), QStringLiteral("Speech Device"),
                              QStringLiteral("Translate"), QStringLiteral("System")};
  for (int i = 0; i < pages->count(); ++i)
    QCOMPARE(pages->tabText(i), pageNames[i]);
  QCOMPARE(pages->currentIndex(), 0);

  // Every control by its form name, with its caption.
  const std::vector<std::pair<const char *, const char *>> captions{
      {"RB00", "Path:"},
      {"BtChatFile", "Browse"},
      {"RB01", "Second Life Viewer:"},
      {"CbSLAllChats", "Watch all chats"},
      {"RB10", "[YYYY/MM/DD hh:mm]"},
      {"RB11", "Second Life Log Format:"},
      {"RB12", "Custom(Regular expression)"},
      {"CbAutoStart", "Auto Start Speech Application"},
      {"CbAutoClose", "Auto Close Speech Application"},
      {"BtBrowse", "Browse"},
      {"btOllamaHostConnect", "Connect"},
      {"CbStayOnTop", "Stay On Top"},
      {"BtDefault", "Default"},
      {"BtRestore", "Restore"},
      {"BtOK", "OK"},
      {"BtCancel", "Cancel"}};
  for (const auto &[name, caption] : captions)
    QCOMPARE(Find<QAbstractButton>(*Dialog, name)->text(), QString::fromUtf8(caption));
  const std::vector<std::pair<const char *, const char *>> labels{
      {"LbWatch", "Watch:"},
      {"LbChatEncoding", "Text Encoding:"},
      {"LbSLAvatar", "Avatar Name:"},
      {"LbSecondlifelog1", "Speak Name:"},
      {"LbSpDevice", "Speech Device:"},
      {"LbSpVolume", "Volume:"},
      {"LbSpRate", "Rate:"},
      {"LbBouyomi", "Bouyomi Path:"},
      {"LbTimeSignal", "Time Signal:"},
      {"LbAudioOut", "Audio Out:"},
      {"LbOllamaHost", "Host:"},
      {"LbOllamaModel", "Model:"},
      {"LbOllamaTargetLanguage", "Target Language:"}};
  for (const auto &[name, caption] : labels)
    QCOMPARE(Find<QLabel>(*Dialog, name)->text(), QString::fromUtf8(caption));
  for (const char *name : {"EdChatFile", "EdRegEx", "EdBouyomiFile", "edOllamaHost"})
    Find<QLineEdit>(*Dialog, name);
  for (const char *name :
       {"CbChatEncoding", "CbSLViewer", "CbSLAvatar", "CbSecondlifelog0", "CbSecondlifelog1",
        "CbSpDevice", "CBTimeSignal", "CBAudioOut", "cbOllamaModel", "cbOllamaTargetLanguage"})
    Combo(name);
  Find<QSpinBox>(*Dialog, "CbSpVolume");
  Find<QSpinBox>(*Dialog, "CbSpRate");
  Find<TActivityIndicator>(*Dialog, "ActivityIndicator");
  QCOMPARE(Items(Combo("CbChatEncoding")),
           (QStringList{QStringLiteral("UTF8"), QStringLiteral("ASCII(SJIS)")}));
  QCOMPARE(Items(Combo("CbSpDevice")),
           (QStringList{QStringLiteral("English"), QStringLiteral("German"),
                        QStringLiteral("BouyomiChan")}));
  QCOMPARE(Find<QLineEdit>(*Dialog, "edOllamaHost")->text(), QStringLiteral("localhost"));

  // The switches name their state.
  auto *watch = Find<TToggleSwitch>(*Dialog, "SwText");
  auto *translate = Find<TToggleSwitch>(*Dialog, "tsOllamaTranslate");
  QCOMPARE(watch->text(), QStringLiteral("Off"));
  QCOMPARE(translate->text(), QStringLiteral("Don't use translation."));
  QTest::mouseClick(watch, Qt::LeftButton);
  translate->setChecked(true);
  QCOMPARE(watch->text(), QStringLiteral("On"));
  QCOMPARE(translate->text(), QStringLiteral("Use Olama for translation."));

  // Centred on the main window; the last page shown is shown again.
  TFrmMain window;
  window.move(200, 150);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  TFrmSetup owned(&window);
  QPoint centre;
  WhenModal<TFrmSetup>([&](TFrmSetup *shown) {
    centre = shown->frameGeometry().center();
    Find<QTabWidget>(*shown, "PageControl1")->setCurrentIndex(2);
    shown->reject();
  });
  QVERIFY(!owned.Execute());
  QVERIFY((centre - window.frameGeometry().center()).manhattanLength() <= 2);
  QCOMPARE(Find<QTabWidget>(owned, "PageControl1")->currentIndex(), 2);
}

void TestSetupDialog::cancelAfterDefaultLeavesSetupAlone() {
  const auto file = Env->AppInfo.ProgramFolder() + u"/Setup.ini";
  const std::string before =
      "; the user's own\r\n[TextChat]\r\nUse=1\r\n[Ollama]\r\nHost=127.0.0.1\r\n";
  WriteFileAtomic(file, before);
  LoadSetup();
  const TIdSetup loaded = Setup;
  QCOMPARE(Setup.OllamaHost, std::u16string(u"127.0.0.1"));

  QVERIFY(!Open([&] {
    Click("BtDefault");
    QCOMPARE(Find<QLineEdit>(*Dialog, "edOllamaHost")->text(), QStringLiteral("localhost"));
    QVERIFY(!Find<QAbstractButton>(*Dialog, "SwText")->isChecked());
    Click("BtCancel");
  }));
  QVERIFY(Setup.ChatUse == loaded.ChatUse && Setup.OllamaHost == loaded.OllamaHost &&
          Setup.OllamaModel == loaded.OllamaModel);
  QCOMPARE(ReadFileBytes(file), before);

  // Closing the window counts as Cancel too.
  QVERIFY(!Open([&] {
    Click("BtDefault");
    Dialog->close();
  }));
  QCOMPARE(ReadFileBytes(file), before);
}

void TestSetupDialog::defaultThenRestore() {
  Setup.ChatUse = true;
  Setup.ChatFilter = 2;
  Setup.ChatRegEx = u"^(.*)$";
  Setup.SpeechIndex = 2;
  Setup.OllamaHost = u"127.0.0.1";
  Setup.OllamaModel = u"llama3.2:latest";
  Setup.TimeSignal = 10;
  Setup.StayOnTop = true;
  Open([&] {
    QTRY_COMPARE(Combo("cbOllamaModel")->count(), 2);
    const QStringList opened = StateOf(*Dialog);
    Click("BtDefault");
    QCOMPARE(Find<QLineEdit>(*Dialog, "EdRegEx")->text(),
             QStringLiteral("^\\[\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}\\] "));
    QCOMPARE(Combo("CbSpDevice")->currentText(), QStringLiteral("English"));
    QCOMPARE(Combo("CBTimeSignal")->currentText(), QStringLiteral("None"));
    QVERIFY(StateOf(*Dialog) != opened);
    Click("BtRestore");
    QTRY_COMPARE(Combo("cbOllamaModel")->count(), 2);
    QCOMPARE(StateOf(*Dialog), opened);
    Click("BtCancel");
  });
}

void TestSetupDialog::modelListFromTheServer() {
  Setup.OllamaHost = u"127.0.0.1";
  Setup.OllamaModel = u"llama3.2:latest";
  Env->Server.SetDelay(std::chrono::milliseconds(300));
  QVERIFY(Open([&] {
    auto *busy = Find<TActivityIndicator>(*Dialog, "ActivityIndicator");
    auto *connect = Find<QPushButton>(*Dialog, "btOllamaHostConnect");
    auto *models = Combo("cbOllamaModel");
    QVERIFY(busy->Animate());
    QVERIFY(!connect->isEnabled());
    QTRY_VERIFY(!busy->Animate());
    QVERIFY(connect->isEnabled());
    QCOMPARE(Items(models),
             (QStringList{QStringLiteral("gemma2:2b"), QStringLiteral("llama3.2:latest")}));
    QCOMPARE(models->currentText(), QStringLiteral("llama3.2:latest")); // the stored one

    connect->click(); // forgets the stored model
    QTRY_VERIFY(connect->isEnabled());
    QCOMPARE(models->currentText(), QStringLiteral("gemma2:2b"));
    Click("BtOK");
  }));
  QCOMPARE(Setup.OllamaModel, std::u16string(u"gemma2:2b"));

  // A stored model the server does not have: the first is chosen.
  Env->Server.SetDelay(std::chrono::milliseconds(0));
  Setup.OllamaModel = u"not-installed";
  Open([&] {
    QTRY_COMPARE(Combo("cbOllamaModel")->currentText(), QStringLiteral("gemma2:2b"));
    Click("BtCancel");
  });
}

// Only the newest fetch fills the list: every model is listed once, also
// when a fetch starts while another is under way (Restore and Default fetch
// again, Connect does once the first has ended).
void TestSetupDialog::connectTwiceListsEachModelOnce() {
  Setup.OllamaHost = u"127.0.0.1";
  Env->Server.SetDelay(std::chrono::milliseconds(300));
  Open([&] {
    auto *connect = Find<QPushButton>(*Dialog, "btOllamaHostConnect");
    QVERIFY(!connect->isEnabled());
    Click("BtRestore");
    QVERIFY(Env->Server.WaitForRequests(2, std::chrono::seconds(5)));
    QTRY_VERIFY(connect->isEnabled());
    QTest::qWait(400); // the older answer is in too
    const QStringList models{QStringLiteral("gemma2:2b"), QStringLiteral("llama3.2:latest")};
    QCOMPARE(Items(Combo("cbOllamaModel")), models);
    connect->click();
    Click("BtDefault");
    QTRY_VERIFY(connect->isEnabled());
    QTest::qWait(400);
    QCOMPARE(Items(Combo("cbOllamaModel")), models);
    Click("BtCancel");
  });
}

void TestSetupDialog::hostsAndServerErrors() {
  TClosedPort closed;
  SetOllamaPort(closed.Port());
  Setup.OllamaisUse = true;
  QString error;
  ExpectErrorBox(error); // the opening's fetch finds no server
  Open([&] {
    QTRY_COMPARE(error, QStringLiteral("Couldn't connect to Ollama. "));
    QVERIFY(Find<QPushButton>(*Dialog, "btOllamaHostConnect")->isEnabled());
    QCOMPARE(Combo("cbOllamaModel")->count(), 0);

    SetOllamaPort(Env->Server.Port());
    auto *host = Find<QLineEdit>(*Dialog, "edOllamaHost");
    host->setText(QStringLiteral("127.0.0.1"));
    Click("btOllamaHostConnect");
    QTRY_COMPARE(Combo("cbOllamaModel")->count(), 2);

    // A public host is refused at once; the list keeps its models.
    const auto requests = Env->Server.RequestCount();
    host->setText(QStringLiteral("8.8.8.8"));
    error.clear();
    ExpectErrorBox(error);
    Click("btOllamaHostConnect");
    QCOMPARE(error, QStringLiteral("You can only set private address."));
    QCOMPARE(Combo("cbOllamaModel")->count(), 2);
    QCOMPARE(Env->Server.RequestCount(), requests);
    Click("BtCancel");
  });
}

void TestSetupDialog::deviceRulesAndSearch() {
  Open([&] {
    auto *device = Combo("CbSpDevice");
    auto *volume = Find<QSpinBox>(*Dialog, "CbSpVolume");
    auto *rate = Find<QSpinBox>(*Dialog, "CbSpRate");
    auto *bouyomiPath = Find<QLineEdit>(*Dialog, "EdBouyomiFile");
    auto *autoStart = Find<QCheckBox>(*Dialog, "CbAutoStart");
    QCOMPARE(device->currentText(), QStringLiteral("English"));
    QVERIFY(volume->isEnabled());
    QVERIFY(!autoStart->isVisibleTo(Dialog.get()));
    QVERIFY(!bouyomiPath->isVisibleTo(Dialog.get()));
    QCOMPARE(Items(Combo("CBAudioOut")),
             (QStringList{QStringLiteral("Default"), QStringLiteral("Speakers"),
                          QStringLiteral("Headphones")}));

    // Typing part of a name offers the entries that hold it; choosing one
    // is choosing the device.
    Find<QTabWidget>(*Dialog, "PageControl1")->setCurrentIndex(1);
    device->lineEdit()->selectAll();
    QTest::keyClicks(device->lineEdit(), QStringLiteral("yomi"));
    QCompleter *search = device->completer();
    QTRY_VERIFY(search->popup()->isVisible());
    QCOMPARE(search->completionCount(), 1);
    QTest::keyClick(search->popup(), Qt::Key_Down);
    QTest::keyClick(search->popup(), Qt::Key_Return);
    QCOMPARE(device->currentText(), QStringLiteral("BouyomiChan"));
    QCOMPARE(volume->value(), 100);
    QCOMPARE(rate->value(), 0);
    QVERIFY(!volume->isEnabled() && !rate->isEnabled());
    QVERIFY(!Combo("CBAudioOut")->isEnabled());
    QVERIFY(bouyomiPath->isVisibleTo(Dialog.get()));
    QVERIFY(Find<QLabel>(*Dialog, "LbBouyomi")->isVisibleTo(Dialog.get()));
    QVERIFY(autoStart->isVisibleTo(Dialog.get()));

    // A typed name that is no entry is no choice.
    device->lineEdit()->setFocus();
    device->lineEdit()->selectAll();
    QTest::keyClicks(device->lineEdit(), QStringLiteral("Klingon"));
    Find<QLineEdit>(*Dialog, "EdBouyomiFile")->setFocus();
    emit device->lineEdit()->editingFinished();
    QCOMPARE(device->currentText(), QStringLiteral("BouyomiChan"));
    // A whole name typed and left is chosen.
    device->lineEdit()->setText(QStringLiteral("german"));
    emit device->lineEdit()->editingFinished();
    QCOMPARE(device->currentText(), QStringLiteral("German"));
    QVERIFY(volume->isEnabled());
    QVERIFY(!autoStart->isVisibleTo(Dialog.get()));
    Click("BtCancel");
  });
}

void TestSetupDialog::perDeviceValuesAudioOutAndTimeSignal() {
  Setup.TimeSignal = 15;
  QVERIFY(Open([&] {
    QCOMPARE(Combo("CBTimeSignal")->currentText(), QStringLiteral("None"));
    Pick(Combo("CbSpDevice"), QStringLiteral("German"));
    Find<QSpinBox>(*Dialog, "CbSpVolume")->setValue(40);
    Find<QSpinBox>(*Dialog, "CbSpRate")->setValue(-3);
    Pick(Combo("CBAudioOut"), QStringLiteral("Headphones"));
    Click("BtOK");
  }));
  QCOMPARE(Setup.TimeSignal, 0);
  QCOMPARE(Setup.SpeechIndex, 1);
  QCOMPARE(Setup.AudioOut, 1);
  const TIniDocument ini(SetupFileName());
  QCOMPARE(ini.ReadInteger(u"German", u"DeviceVolume", 0), 40);
  QCOMPARE(ini.ReadInteger(u"German", u"DeviceRate", 0), -3);

  Setup.TimeSignal = 30;
  Open([&] {
    QCOMPARE(Combo("CBTimeSignal")->currentText(), QStringLiteral("every 30 mins"));
    QCOMPARE(Combo("CBAudioOut")->currentText(), QStringLiteral("Headphones"));
    QCOMPARE(Find<QSpinBox>(*Dialog, "CbSpRate")->value(), -3);
    Pick(Combo("CbSpDevice"), QStringLiteral("English"));
    QCOMPARE(Find<QSpinBox>(*Dialog, "CbSpVolume")->value(), 100);
    Pick(Combo("CbSpDevice"), QStringLiteral("German"));
    QCOMPARE(Find<QSpinBox>(*Dialog, "CbSpVolume")->value(), 40);
    Click("BtCancel");
  });
}

void TestSetupDialog::chatSourceAvatarsAndBrowse() {
  const auto home = Env->Folder.Path() / "home";
  MakeFile(home / ".secondlife/ann_resident/settings_per_account.xml");
  MakeFile(home / ".firestorm/bob_smith/settings_per_account.xml");
  const auto chat = MakeFile(home / ".secondlife/logs/chat.txt");
  QVERIFY(Open([&] {
    auto *path = Find<QLineEdit>(*Dialog, "EdChatFile");
    auto *note = Find<QLabel>(*Dialog, "LbChatFileNote");
    auto *viewer = Combo("CbSLViewer");
    auto *avatar = Combo("CbSLAvatar");
    QVERIFY(path->isEnabled() && !viewer->isEnabled());
    QVERIFY(!Find<QLineEdit>(*Dialog, "EdRegEx")->isEnabled());

    // Browse starts in the viewer's folder; the chosen file is taken.
    QString title, folder, suffix;
    QStringList filters;
    WhenModal<QFileDialog>([&](QFileDialog *open) {
      title = open->windowTitle();
      folder = open->directory().absolutePath();
      filters = open->nameFilters();
      suffix = open->defaultSuffix();
      open->selectFile(QString::fromStdString(chat.string()));
      QMetaObject::invokeMethod(open, "accept");
    });
    Click("BtChatFile");
    QCOMPARE(title, QStringLiteral("Target Chat File"));
    QCOMPARE(folder, QString::fromStdString((home / ".secondlife").string()));
    QCOMPARE(filters, QStringList{QStringLiteral("text File (*.txt)")});
    QCOMPARE(suffix, QStringLiteral("txt"));
    QCOMPARE(path->text(), QString::fromStdString(chat.string()));
    QVERIFY(note->text().isEmpty());

    // A file that is not there yet is allowed, and said so.
    path->clear();
    QTest::keyClicks(path, QString::fromStdString((home / "later.txt").string()));
    QCOMPARE(note->text(),
             QStringLiteral("This file does not exist yet: it is read once it is created."));
    path->setText(QString::fromStdString(chat.string()));

    // The viewer's log instead: its avatars, the one chosen kept.
    QTest::mouseClick(Find<QRadioButton>(*Dialog, "RB01"), Qt::LeftButton);
    QVERIFY(!path->isEnabled() && viewer->isEnabled() && avatar->isEnabled());
    QVERIFY(note->text().isEmpty());
    QCOMPARE(Items(avatar), QStringList{QStringLiteral("ann resident")});
    Pick(avatar, QStringLiteral("ann resident"));
    Pick(viewer, QStringLiteral("Firestorm"));
    QCOMPARE(Items(avatar), QStringList{QStringLiteral("bob smith")});
    QCOMPARE(avatar->currentIndex(), -1);
    Pick(viewer, QStringLiteral("Secondlife"));
    QCOMPARE(avatar->currentText(), QStringLiteral("ann resident"));

    QTest::mouseClick(Find<QRadioButton>(*Dialog, "RB11"), Qt::LeftButton);
    QVERIFY(Combo("CbSecondlifelog0")->isEnabled());
    Click("BtOK");
  }));
  QCOMPARE(Setup.ChatType, 1);
  QCOMPARE(Setup.ChatFilter, 1);
  QCOMPARE(Setup.SLAvatar, std::u16string(u"ann_resident"));
  QCOMPARE(QString::fromStdU16String(Setup.ChatFile), QString::fromStdString(chat.string()));
}

void TestSetupDialog::themeFollowsTheDesktopWhileOpen() {
  TFrmMain window; // follows the desktop for the whole program
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  TFrmSetup dialog(&window);
  WhenModal<TFrmSetup>([&](TFrmSetup *shown) {
    QCOMPARE(ActiveStyleName(), LightStyleName());
    Env->Appearance.Change(false);
    QCOMPARE(ActiveStyleName(), DarkStyleName());
    QCOMPARE(shown->style()->objectName(), DarkStyleName());
    shown->reject();
  });
  dialog.Execute();
  // Opened again after the desktop changed back meanwhile.
  Env->Appearance.Change(true);
  WhenModal<TFrmSetup>([&](TFrmSetup *shown) {
    QCOMPARE(shown->style()->objectName(), LightStyleName());
    shown->reject();
  });
  dialog.Execute();
}

QTEST_MAIN(TestSetupDialog)
#include "tst_SetupDialog.moc"
