#include "base/desktopapplication.h"
#include "base/display.h"
#include "base/stoprequest.h"
#include "commandline.h"
#include "frmlumicador.h"
#include "registro/eventlog.h"
#include "servicelog.h"
#include "settingsplaces.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

const QString name = QStringLiteral("lumicador");

// Help, the version, or why the program does not start; a bad settings file
// is told in a dialog too where a window can be shown, since a program
// started from a menu or at login has nobody reading its standard error.
int endWithout(const CommandLine &line, int &argc, char **argv)
{
    std::fputs(qPrintable(line.output), stdout);
    if (line.error.isEmpty())
        return line.exitCode;
    std::fprintf(stderr, "%s\n", qPrintable(line.error));
    if (line.errorInSettingsFile && displayAvailable()) {
        QApplication app(argc, argv);
        setUpDesktopApplication(app, name);
        QMessageBox::critical(nullptr, QStringLiteral("Lumicador de Preços"),
                              line.error + QApplication::translate("main", "\n\nO Lumicador não foi iniciado."));
    }
    return line.exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    CommandLine line;
    withConsoleApplication(argc, argv, name,
                           [&] { line = CommandLine::load(QCoreApplication::arguments(), settingsPlaces()); });
    if (!line.run)
        return endWithout(line, argc, argv);
    // As a service, nothing is drawn: the window exists, unseen.
    if (line.servico)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    setUpDesktopApplication(app, name);

    // Closing the window, by "Sair" or from its frame, takes its timers with it
    // at once; the program ends with its last window.
    auto *window = new FrmLumicador;
    window->setAttribute(Qt::WA_DeleteOnClose);
    line.applyTo(*window);
    std::unique_ptr<EventLog> log;
    if (line.forAStore()) {
        log = EventLog::atLogPlace();
        logServiceEvents(*window, *log);
    }
    if (line.servico) {
        // Nobody would see the error: the service manager is told instead,
        // and starts the program again later.
        QObject::connect(window, &FrmLumicador::inicioRecusado, &app, [](const QString &why) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            QCoreApplication::exit(1);
        });
    } else {
        window->show();
    }
    // Asked to end (systemd's stop, kill, Ctrl+C): as at "Sair". Unseen as a
    // service, the window's closing does not end the program by itself.
    onStopRequest(window, [window] {
        window->close();
        QCoreApplication::quit();
    });
    if (line.iniciar())
        QTimer::singleShot(0, &window->BtIniciar, &QPushButton::click);
    return app.exec();
}
