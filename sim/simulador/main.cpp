#include "base/desktopapplication.h"
#include "base/librarysearch.h"
#include "base/numberreader.h"
#include "sim/simulador/simulatorserver.h"
#include "sim/simulador/simulatorwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QRegularExpression>

#include <cstdio>

namespace {

// The port as the control window reads it, hexadecimal in 16 bits, but only
// when the text is all hexadecimal digits: "0x378" or "xyz", which the window
// would read as 0, are refused rather than serving port 0.
std::optional<quint16> parsePort(const QString &text)
{
    static const QRegularExpression hexadecimal(QStringLiteral("^[0-9A-Fa-f]{1,4}$"));
    if (!hexadecimal.match(text).hasMatch())
        return std::nullopt;
    return static_cast<quint16>(*roundToInt16(readPortNumber(text)));
}

int refuse(const QString &message)
{
    qCritical("%s", qPrintable(message));
    QMessageBox::critical(nullptr, QObject::tr("Simulador de terminais"), message);
    return 1;
}

// The port asked for; help, the version and usage errors are printed and end
// the program (exit code 0, or 1 for an unknown option and 2 for a bad port).
std::optional<quint16> readCommandLine()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QObject::tr("Simula dois terminais de consulta de preço numa porta LPT."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("porta"),
                                        QObject::tr("Porta LPT simulada, em hexadecimal (padrão 378)."),
                                        QObject::tr("porta"), QStringLiteral("378"));
    parser.addOption(portOption);
    parser.process(QCoreApplication::arguments());

    const std::optional<quint16> port = parsePort(parser.value(portOption));
    if (!port) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QObject::tr("Porta inválida: \"%1\". Use de 1 a 4 dígitos "
                                            "hexadecimais, como 378 ou 3BC.")
                                    .arg(parser.value(portOption))));
    }
    return port;
}

} // namespace

int main(int argc, char *argv[])
{
    restrictLibrarySearch(); // before anything is loaded by name
    const QString name = QStringLiteral("lumicador-simulador");
    std::optional<quint16> port;
    withConsoleApplication(argc, argv, name, [&] { port = readCommandLine(); });
    if (!port)
        return 2;

    QApplication app(argc, argv);
    setUpDesktopApplication(app, name);

    SimulatedTerminals terminals;
    SimulatorServer server(terminals);
    if (const QString error = server.start(*port); !error.isEmpty())
        return refuse(error);

    SimulatorWindow window(terminals, *port);
    QObject::connect(server.listener(), &PortListener::clientsChanged, &window, &SimulatorWindow::setClientCount);
    QObject::connect(server.listener(), &PortListener::problemChanged, &window, &SimulatorWindow::setProblem);
    window.show();
    return app.exec();
}
