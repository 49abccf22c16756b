#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What the program was asked for on its command line.
struct TCommandLine {
  enum class TAction { Run, ShowHelp, ShowVersion, Fail };

  TAction Action = TAction::Run;
  // The help, the version line or what is wrong, for every action but Run.
  QString Message;
  // True when everything wrong could be an option of Qt's application object
  // (-platform, -style, -session...), which takes those out of the arguments.
  bool LeftForQt = false;
  // Absolute; empty for the usual folder.
  QString SettingsFolder;
  bool QuitAfterStart = false;
};

// Reads the arguments (the program's name first). Relative folders are taken
// from the current folder.
TCommandLine ParseCommandLine(const QStringList &arguments);

// Prints the message of a command line that is not run (help and version to
// standard output, a mistake to standard error) and gives the exit code:
// 0, or 2 for a mistake.
int AnswerCommandLine(const TCommandLine &commandLine);

// What --quit-after-start prints: the window's caption, the settings folder
// and the product page the link button opens.
QString StartReport(const QWidget &window);
