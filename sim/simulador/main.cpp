#include "base/numberreader.h"
#include "simulatorserver.h"
#include "simulatorwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

namespace {

// The port as the control window reads it: hexadecimal, 16 bits.
std::optional<quint16> parsePort(const QString &text)
{
    const std::optional<qint16> port = roundToInt16(readPortNumber(text));
    if (!port)
        return std::nullopt;
    return static_cast<quint16>(*port);
}

int refuse(const QString &message)
{
    qCritical("%s", qPrintable(message));
    QMessageBox::critical(nullptr, QObject::tr("Simulador de terminais"), message);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("simulador"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QObject::tr("Simula dois terminais de consulta de preço numa porta LPT."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("porta"), QObject::tr("Porta LPT simulada, em hexadecimal (padrão 378)."),
        QObject::tr("porta"), QStringLiteral("378"));
    parser.addOption(portOption);
    parser.process(app);

    const std::optional<quint16> port = parsePort(parser.value(portOption));
    if (!port)
        return refuse(QObject::tr("Porta inválida: %1").arg(parser.value(portOption)));

    SimulatedTerminals terminals;
    SimulatorServer server(terminals);
    if (const QString error = server.start(*port); !error.isEmpty())
        return refuse(error);

    SimulatorWindow window(terminals, *port);
    QObject::connect(server.listener(), &PortListener::clientsChanged, &window,
                     &SimulatorWindow::setClientCount);
    QObject::connect(server.listener(), &PortListener::problemChanged, &window,
                     &SimulatorWindow::setProblem);
    window.show();
    return app.exec();
}
