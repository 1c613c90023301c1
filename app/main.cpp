#include "base/desktopapplication.h"
#include "commandline.h"
#include "frmlumicador.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QString name = QStringLiteral("lumicador");
    CommandLine line;
    withConsoleApplication(argc, argv, name, [&] { line = CommandLine::parse(QCoreApplication::arguments()); });
    if (!line.run) {
        std::fputs(qPrintable(line.output), stdout);
        if (!line.error.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(line.error));
        return line.exitCode;
    }

    QApplication app(argc, argv);
    setUpDesktopApplication(app, name);

    // Closing the window, by "Sair" or from its frame, takes its timers with it
    // at once; the program ends with its last window.
    auto *window = new FrmLumicador;
    window->setAttribute(Qt::WA_DeleteOnClose);
    line.applyTo(*window);
    window->show();
    if (line.iniciar)
        QTimer::singleShot(0, &window->BtIniciar, &QPushButton::click);
    return app.exec();
}
