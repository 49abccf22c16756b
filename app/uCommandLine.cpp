#include "app/uCommandLine.h"

#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>
#include <QWidget>

#include "app/uQtText.h"
#include "murmelo_version.h"
#include "platform/AppInfo.h"
#include "platform/Platform.h"

namespace {

// The options QGuiApplication and QApplication take out of the arguments
// themselves; a session manager restarts the program with -session.
bool IsQtOption(const QString &name) {
  static const QStringList names = {
      QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
      QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
      QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
      QStringLiteral("qwindowicon"),     QStringLiteral("icon"),
      QStringLiteral("qwindowtitle"),    QStringLiteral("title"),
      QStringLiteral("reverse"),         QStringLiteral("session"),
      QStringLiteral("display"),         QStringLiteral("name"),
      QStringLiteral("style"),           QStringLiteral("stylesheet"),
      QStringLiteral("widgetcount"),     QStringLiteral("qmljsdebugger")};
  return names.contains(name);
}

TCommandLine Fail(const QString &message, bool leftForQt = false) {
  TCommandLine result;
  result.Action = TCommandLine::TAction::Fail;
  result.Message = QStringLiteral("murmelo: ") + message +
                   QStringLiteral("\nTry 'murmelo --help' for the options.\n");
  result.LeftForQt = leftForQt;
  return result;
}

} // namespace

TCommandLine ParseCommandLine(const QStringList &arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Reads a text chat log aloud as it grows."));
  // "-style" is one option, as Qt's own options are written.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Print these options and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Print the version and exit."));
  const QCommandLineOption settings(
      QStringLiteral("settings"),
      QStringLiteral("Keep Setup.ini, Dictionary.txt and the lists in <folder> (a second "
                     "profile); it is created on the first save."),
      QStringLiteral("folder"));
  const QCommandLineOption quit(
      QStringLiteral("quit-after-start"),
      QStringLiteral("Start, print the window's caption, the settings folder and the product "
                     "page, and quit (a check that the program starts)."));
  parser.addOptions({help, version, settings, quit});

  const bool parsed = parser.parse(arguments);
  if (parser.isSet(help)) {
    TCommandLine result;
    result.Action = TCommandLine::TAction::ShowHelp;
    // Qt names the program by the path it was started by, or by a placeholder
    // before the application object exists; the help names the command.
    const QString qtName = QCoreApplication::instance() != nullptr
                               ? QCoreApplication::arguments().constFirst()
                               : QStringLiteral("<executable_name>");
    result.Message = parser.helpText().replace(QStringLiteral("Usage: ") + qtName,
                                               QStringLiteral("Usage: murmelo"));
    return result;
  }
  if (parser.isSet(version)) {
    TCommandLine result;
    result.Action = TCommandLine::TAction::ShowVersion;
    result.Message = QStringLiteral("murmelo " MURMELO_VERSION_TEXT "\n");
    return result;
  }
  if (!parsed) {
    QStringList unknown = parser.unknownOptionNames();
    const bool anyQt = unknown.removeIf(IsQtOption) > 0;
    if (unknown.size() == 1)
      return Fail(QStringLiteral("Unknown option '%1'.").arg(unknown.constFirst()));
    if (unknown.size() > 1)
      return Fail(QStringLiteral("Unknown options: %1.").arg(unknown.join(QStringLiteral(", "))));
    return Fail(parser.errorText(), anyQt);
  }
  if (!parser.positionalArguments().isEmpty())
    return Fail(
        QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));

  TCommandLine result;
  result.QuitAfterStart = parser.isSet(quit);
  if (parser.isSet(settings)) {
    const QString folder = parser.value(settings);
    const QFileInfo info(folder);
    if (folder.isEmpty() || (info.exists() && !info.isDir()))
      return Fail(QStringLiteral("--settings needs a folder; '%1' is not one.").arg(folder));
    result.SettingsFolder = QDir::cleanPath(info.absoluteFilePath());
  }
  return result;
}

int AnswerCommandLine(const TCommandLine &commandLine) {
  const bool mistake = commandLine.Action == TCommandLine::TAction::Fail;
  std::fputs(commandLine.Message.toLocal8Bit().constData(), mistake ? stderr : stdout);
  return mistake ? 2 : 0;
}

QString StartReport(const QWidget &window) {
  const auto *link = window.findChild<QToolButton *>(QStringLiteral("sbURL"));
  return window.windowTitle() + QStringLiteral("\nSettings: ") +
         ToQString(platform::AppInfo().ProgramFolder()) + QStringLiteral("\nProduct page: ") +
         (link != nullptr ? link->property("address").toString() : QString()) + QLatin1Char('\n');
}
