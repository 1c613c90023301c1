// Started from a folder that holds a driver library, from a folder of its own
// that holds none: the program's search must find nothing, since it never
// looks in the current directory. Exits 0 when nothing was loaded.

#include "link/ulmexlpt.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    UlmexLpt driver;
    if (driver.load()) {
        std::fprintf(stderr, "loaded %s from %s\n", qPrintable(driver.fileName()), qPrintable(QDir::currentPath()));
        return 1;
    }
    return 0;
}
