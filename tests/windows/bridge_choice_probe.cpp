// Beside a 32-bit driver library and a bridge: the program hands the library
// to the bridge instead of loading it, and the bridge's own words on it come
// back in the start error (this bridge, of the program's width, cannot load it
// either). Exits 0 when they do.

#include "link/ulmexlpt.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    UlmexLpt driver;
    if (driver.load()) {
        std::fprintf(stderr, "loaded %s without the bridge\n", qPrintable(driver.fileName()));
        return 1;
    }
    const QString error = driver.errorString();
    const bool fromBridge = error.contains(QStringLiteral("por meio da ponte lumicador-ponte.exe (o driver é de 32 bits"))
                            && error.contains(QStringLiteral("):\n\nNão foi possível carregar "));
    std::fprintf(fromBridge ? stdout : stderr, "%s\n", error.toUtf8().constData());
    return fromBridge ? 0 : 1;
}
