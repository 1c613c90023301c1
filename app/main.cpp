#include "frmlumicador.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumicador"));
    FrmLumicador window;
    window.show();
    return app.exec();
}
