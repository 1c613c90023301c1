// Copied beside an installed program, tells where the program's own search looks
// for the driver library from there, and which one it finds.

#include "link/ulmexlpt.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    UlmexLpt driver;
    QTextStream out(stdout);
    for (const QString &candidate : UlmexLpt::defaultCandidates())
        out << "candidate: " << candidate << '\n';
    if (!driver.load()) {
        out << "error: " << driver.errorString() << '\n';
        return 1;
    }
    out << "loaded: " << driver.fileName() << '\n';
    return 0;
}
