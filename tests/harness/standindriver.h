#pragma once

#include <QCoreApplication>
#include <QDir>

// The build's stand-in driver, found from the test program's own folder
// (STANDIN_DRIVER is its path from there): the tests load it by the same way
// wherever the build's programs are run from.
inline QString standInDriver()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" STANDIN_DRIVER));
}
