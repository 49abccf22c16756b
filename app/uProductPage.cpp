#include "app/uProductPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString ProductPageAddress(bool japanese, const QString &programFolder) {
  const QString fileName =
      japanese ? QStringLiteral("murmelo-ja.html") : QStringLiteral("murmelo-en.html");
  const QDir folder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                            : programFolder);
  const QString beside = folder.filePath(fileName);
  // The share folder as seen from the installed bin folder: "../share/murmelo".
  const QString installed =
      QDir::cleanPath(folder.filePath(QStringLiteral(MURMELO_DATA_FROM_BINDIR "/") + fileName));
  const QString page = QFileInfo::exists(beside) ? beside : installed;
  return QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()).toString();
}
