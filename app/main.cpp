#include "frmlumicador.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumicador"));
    // Closing the window, by "Sair" or from its frame, takes its timers with it
    // at once; the program ends with its last window.
    auto *window = new FrmLumicador;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return app.exec();
}
