#pragma once

#include <QString>

// The file:// address of the product page in the language asked for: the
// page beside the executable when it is there (a build tree or a portable
// copy), otherwise the one in the share folder of the prefix the executable
// is installed under (/usr/bin → /usr/share/murmelo), wherever that prefix
// lies. programFolder defaults to the running executable's folder.
QString ProductPageAddress(bool japanese, const QString &programFolder = {});
