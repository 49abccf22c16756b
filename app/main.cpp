#include <cstdio>

#include <QApplication>
#include <QTimer>

#include "app/uCommandLine.h"
#include "app/uFrmMain.h"
#include "app/uFrmSetup.h"
#include "app/uPlatformSetup.h"
#include "app/uQtText.h"
#include "app/uVCLTheme.h"
#include "murmelo_version.h"
#include "settings/uSetup.h"
#include "speech/uSpSpeechLib.h"
#include "speech/uSpeech.h"
#include "text/uTransList.h"

namespace {

// Each module's start work, before any window exists.
void StartModules() {
  RefreshLightMode();
  SapiLoadVoices();
  BuildSpeechItems();
  LoadDictionary();
  InitSetup(Setup);
}

QStringList RawArguments(int argc, char *argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

} // namespace

int main(int argc, char *argv[]) {
  // Help, version and mistakes are answered before the window system is
  // reached, so they work on a text console too.
  TCommandLine commandLine = ParseCommandLine(RawArguments(argc, argv));
  if (commandLine.Action != TCommandLine::TAction::Run && !commandLine.LeftForQt)
    return AnswerCommandLine(commandLine);

  // Qt's session bus and clipboard need the application object, so it comes
  // before the platform services and the modules' start work.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("murmelo"));
  QApplication::setApplicationVersion(QStringLiteral(MURMELO_VERSION_TEXT));
  QApplication::setDesktopFileName(QStringLiteral(MURMELO_APP_ID));
  // Qt has taken its own options out of the arguments now.
  if (commandLine.LeftForQt) {
    commandLine = ParseCommandLine(QApplication::arguments());
    if (commandLine.Action != TCommandLine::TAction::Run)
      return AnswerCommandLine(commandLine);
  }

  TPlatformSetup platformSetup(ToU16(commandLine.SettingsFolder));
  StartModules();
  ApplyStyle(LightStyleName(), nullptr);
  TFrmMain FrmMain;
  // The settings dialog, made once over the main window (FrmSetup).
  TFrmSetup SetupDialog(&FrmMain);
  FrmMain.show();
  if (commandLine.QuitAfterStart)
    QTimer::singleShot(0, &FrmMain, [&FrmMain] {
      std::fputs(StartReport(FrmMain).toLocal8Bit().constData(), stdout);
      FrmMain.close();
    });
  return QApplication::exec();
}
