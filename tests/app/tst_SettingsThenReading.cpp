// A new user's first reading, end to end: no Setup.ini, the main window, the
// Setup button opens the settings dialog, Browse picks the chat file, the
// search finds a voice, OK, Start; a line written to the file is heard,
// spoken by the real eSpeak NG engine with that voice into a recording
// sound output.
#include <filesystem>
#include <fstream>
#include <memory>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "app/uFrmMain.h"
#include "app/uFrmSetup.h"
#include "app/uFrmSetupWidgets.h"
#include "app/uVCLTheme.h"
#include "platform/linux/LinuxChangeNotification.h"
#include "platform/linux/LinuxEspeak.h"
#include "platform/linux/LinuxSpeechAudio.h"
#include "platform/linux/LinuxSpeechEngines.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/SetupDialogEnvironment.h"
#include "text/uTransList.h"

namespace {

using namespace std::chrono_literals;
using platform::linux_impl::TRecordingAudio;

template <typename T> T *Find(const QWidget &window, const char *name) {
  T *child = window.findChild<T *>(QLatin1String(name));
  if (child == nullptr)
    qFatal("no child named %s", name);
  return child;
}

// The real eSpeak NG engine, with an ear on which voice speaks each text.
class TListenedEngine final : public platform::ISpeechEngine {
public:
  explicit TListenedEngine(platform::ISpeechEngine &engine) : FEngine(engine) {}

  std::vector<platform::TSpeechEngineVoice> Voices() override { return FEngine.Voices(); }
  std::vector<std::u16string> AudioOutputs() override { return FEngine.AudioOutputs(); }
  int AudioOutput() override { return FEngine.AudioOutput(); }
  void SetAudioOutput(int position) override { FEngine.SetAudioOutput(position); }
  void SetVoice(int position) override {
    FEngine.SetVoice(position);
    FVoice = FEngine.Voices().at(static_cast<std::size_t>(position)).Description;
  }
  int Volume() override { return FEngine.Volume(); }
  void SetVolume(int volume) override { FEngine.SetVolume(volume); }
  int Rate() override { return FEngine.Rate(); }
  void SetRate(int rate) override { FEngine.SetRate(rate); }
  bool Speak(const std::u16string &text, platform::TSpeakMode mode) override {
    const bool taken = FEngine.Speak(text, mode);
    if (taken)
      SpokenBy.push_back({text, FVoice});
    return taken;
  }

  // Each text the engine took, with the voice it was given to.
  std::vector<std::pair<std::u16string, std::u16string>> SpokenBy;

private:
  platform::ISpeechEngine &FEngine;
  std::u16string FVoice;
};

// The program as it starts for real, but for the sound output (a
// recording) and a temporary home and program folder: the real folder
// watch, the real eSpeak NG engine without speech-dispatcher.
struct FirstStart : SetupDialogEnvironment, platform::ISpeechEngines {
  FirstStart() {
    platform::Services.ChangeNotifier = &Notifier;
    platform::Services.SpeechEngines = this;
    SapiLoadVoices();
    BuildSpeechItems();
    LoadDictionary();
  }
  ~FirstStart() override { SapiReleaseVoices(); }

  platform::ISpeechEngine *FirstEngine() override { return nullptr; }
  platform::ISpeechEngine *SecondEngine() override { return &Listened; }

  // Waits until the engine has spoken everything and takes what it said.
  TRecordingAudio::TRecording Heard() {
    auto *espeak = dynamic_cast<platform::linux_impl::TLinuxEspeakEngine *>(Engines.SecondEngine());
    if (espeak == nullptr || !espeak->WaitIdle(20s))
      return {};
    return Audio->Take();
  }

  platform::linux_impl::TLinuxChangeNotifier Notifier;
  std::shared_ptr<TRecordingAudio> Audio = std::make_shared<TRecordingAudio>();
  platform::linux_impl::TLinuxSpeechEngines Engines{Audio, false};
  TListenedEngine Listened{*Engines.SecondEngine()};
};

} // namespace

class TestSettingsThenReading : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void chooseFileAndVoiceThenHearALine();
};

void TestSettingsThenReading::chooseFileAndVoiceThenHearALine() {
  FirstStart env;
  const auto chat = env.Folder.Path() / "home" / "chat.txt";
  std::filesystem::create_directories(chat.parent_path());
  std::ofstream(chat).flush();
  const QString setupIni = QString::fromStdU16String(env.AppInfo.ProgramFolder() + u"/Setup.ini");
  QVERIFY(!QFile::exists(setupIni));

  RefreshLightMode();
  TFrmMain window;
  TFrmSetup dialog(&window);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  QString voice;
  WhenModal<TFrmSetup>([&](TFrmSetup *shown) {
    QTest::mouseClick(Find<QWidget>(*shown, "SwText"), Qt::LeftButton);
    WhenModal<QFileDialog>([&](QFileDialog *open) {
      open->selectFile(QString::fromStdString(chat.string()));
      QMetaObject::invokeMethod(open, "accept");
    });
    Find<QPushButton>(*shown, "BtChatFile")->click();
    QCOMPARE(Find<QLineEdit>(*shown, "EdChatFile")->text(), QString::fromStdString(chat.string()));

    // The voice, found by typing part of its name.
    Find<QTabWidget>(*shown, "PageControl1")->setCurrentIndex(1);
    auto *device = Find<QComboBox>(*shown, "CbSpDevice");
    QVERIFY(device->count() > 50); // eSpeak NG's voices
    device->lineEdit()->setFocus();
    device->lineEdit()->selectAll();
    QTest::keyClicks(device->lineEdit(), QStringLiteral("German"));
    QCompleter *search = device->completer();
    QTRY_VERIFY(search->popup()->isVisible());
    QVERIFY(search->completionCount() < 5);
    QTest::keyClick(search->popup(), Qt::Key_Down);
    QTest::keyClick(search->popup(), Qt::Key_Return);
    voice = device->currentText();
    QVERIFY2(voice.contains(QStringLiteral("German")), qPrintable(voice));
    Find<QPushButton>(*shown, "BtOK")->click();
  });
  Find<QToolButton>(window, "sbTool")->click();
  QVERIFY(!voice.isEmpty());
  QVERIFY(QFile::exists(setupIni));
  QCOMPARE(QString::fromStdU16String(SpeechItems.at(Setup.SpeechIndex).Name), voice);
  QCOMPARE(QString::fromStdU16String(Setup.ChatFile), QString::fromStdString(chat.string()));

  Find<QToolButton>(window, "sbStart")->click();
  QCOMPARE(Find<QToolButton>(window, "sbStart")->text(), QStringLiteral("Stop"));
  QVERIFY(!env.Heard().Samples.empty()); // the greeting

  std::ofstream(chat, std::ios::app) << "[2026/12/11 21:04] Guten Abend, alle zusammen!\n";
  auto *memo = Find<QPlainTextEdit>(window, "Memo1");
  QTRY_COMPARE(memo->toPlainText(), QStringLiteral("Guten Abend, alle zusammen!"));
  QVERIFY(env.Audio->WaitForSamples(10s));
  const auto heard = env.Heard();
  // Half a second of speech at least, by that voice.
  QVERIFY(heard.Samples.size() > static_cast<std::size_t>(heard.SampleRate) / 2);
  const auto &[text, by] = env.Listened.SpokenBy.back();
  QCOMPARE(QString::fromStdU16String(text), QStringLiteral("Guten Abend, alle zusammen!"));
  QCOMPARE(QString::fromStdU16String(by), voice);
  Find<QToolButton>(window, "sbStart")->click();
}

QTEST_MAIN(TestSettingsThenReading)
#include "tst_SettingsThenReading.moc"
