// Copied beside an installed program, tells which driver library the program's
// own search finds from there.

#include "link/ulmexlpt.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    UlmexLpt driver;
    QTextStream out(stdout);
    if (!driver.load()) {
        out << "error: " << driver.errorString() << '\n';
        return 1;
    }
    out << "loaded: " << driver.fileName() << '\n';
    return 0;
}
