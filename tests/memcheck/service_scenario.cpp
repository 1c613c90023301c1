// Start, a few seconds of service with keys typed and a query shown, stop and
// exit: the control window with the stand-in driver and a simulator in the same
// process, for a memory checker to watch.

#include "app/frmlumicador.h"
#include "sim/simulador/simulatorserver.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QApplication app(argc, argv);

    SimulatedTerminals terminals;
    SimulatorServer server(terminals);
    if (!server.start(0x378).isEmpty())
        return 2;

    FrmLumicador window({QStringLiteral(STANDIN_DRIVER)});
    window.show();
    // Each step follows the one before: under valgrind, showing the window
    // can take longer than the whole scenario, and coarse timers of a few
    // seconds may fire out of the order they were set in.
    QObject::connect(&window, &FrmLumicador::servicoIniciado, &terminals, [&terminals, &window] {
        QTimer::singleShot(500, Qt::PreciseTimer, &terminals, [&terminals, &window] {
            for (const char key : QByteArray("12345678901234"))
                terminals.pressKey(0, static_cast<quint8>(key));
            terminals.pressKey(1, 13);
            QTimer::singleShot(3500, Qt::PreciseTimer, &window.BtIniciar, &QPushButton::click);
        });
    });
    QObject::connect(&window, &FrmLumicador::servicoTerminado, &window, [&window] {
        QTimer::singleShot(200, Qt::PreciseTimer, &window.BtSair, &QPushButton::click);
    });
    QTimer::singleShot(0, &window.BtIniciar, &QPushButton::click);
    // A step that never comes ends the run as a failure instead of a hang.
    QTimer::singleShot(120000, Qt::PreciseTimer, &app, [] { QCoreApplication::exit(4); });
    const int status = app.exec();

    const bool queryShown = terminals.display(0).line(1).startsWith(QStringLiteral("Preco Item"))
                            || terminals.display(0).line(0).startsWith(QStringLiteral("Passe"))
                            || terminals.display(0).line(1).startsWith(QStringLiteral("Quorlen"));
    if (status == 0 && queryShown && window.BtIniciar.text() == QStringLiteral("Inicia"))
        return 0;
    std::fprintf(stderr, "exit status %d, caption \"%s\", terminal 0 showing \"%s\" / \"%s\"\n", status,
                 qPrintable(window.BtIniciar.text()), qPrintable(terminals.display(0).line(0)),
                 qPrintable(terminals.display(0).line(1)));
    return 3;
}
