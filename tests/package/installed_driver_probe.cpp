// Copied beside an installed program, tells where the program's own search looks
// for the driver library from there, and which one it finds. Given a port
// (installed_driver_probe 378), it also asks the simulator serving that port
// for a key, as the stand-in driver does, and says whether it answered.

#include "link/ulmexlpt.h"
#include "link/wire/driverlink.h"
#include "sim/protocol/portplace.h"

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
    if (app.arguments().size() < 2)
        return 0;
    const auto port = static_cast<quint16>(app.arguments().at(1).toUShort(nullptr, 16));
    DriverLink link;
    link.configure(SimProtocol::socketPath(port).toStdString(), {port, 500}, 2000);
    const std::optional<std::int16_t> key = link.exchange({Wire::Kind::KeyPoll, 0, {}});
    out << (key ? QStringLiteral("simulator answered: %1").arg(*key) : QStringLiteral("no simulator answered")) << '\n';
    return key ? 0 : 1;
}
