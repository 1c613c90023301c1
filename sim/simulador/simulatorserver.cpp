#include "simulatorserver.h"

#include <QLocalSocket>

#include <memory>

#if defined(Q_OS_LINUX)
#  include <sys/socket.h>
#  include <unistd.h>
#endif

namespace {

// Only the simulator's own user may drive its terminals.
bool isSameUser(const QLocalSocket &client)
{
#if defined(Q_OS_LINUX)
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(client.socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                   &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
#else
    Q_UNUSED(client);
    return true; // the socket's access rights keep other users out
#endif
}

constexpr int probeTimeoutMs = 300;

} // namespace

PortListener::PortListener(SimulatedTerminals &terminals) : m_terminals(terminals), m_server(this)
{
    connect(&m_server, &QLocalServer::newConnection, this, &PortListener::acceptClients);
}

QString PortListener::listen(const QString &path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(probeTimeoutMs))
        return tr("Outro simulador já atende esta porta (%1).").arg(path);

    QLocalServer::removeServer(path); // left behind by a simulator that died
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(path))
        return tr("Não foi possível abrir %1: %2").arg(path, m_server.errorString());
    return {};
}

void PortListener::acceptClients()
{
    while (QLocalSocket *client = m_server.nextPendingConnection()) {
        if (!isSameUser(*client)) {
            client->abort();
            client->deleteLater();
            continue;
        }
        serve(client);
    }
}

void PortListener::serve(QLocalSocket *client)
{
    auto reader = std::make_shared<SimProtocol::Reader>();
    connect(client, &QLocalSocket::readyRead, this, [this, client, reader] {
        reader->append(client->readAll());
        while (const std::optional<SimProtocol::Message> request = reader->next()) {
            if (request->kind == SimProtocol::Kind::Answer)
                continue; // only the simulator answers
            client->write(SimProtocol::encode(SimProtocol::answer(m_terminals.apply(*request))));
        }
    });
    connect(client, &QLocalSocket::disconnected, this, [this, client] {
        updateClientCount(-1);
        client->deleteLater();
    });
    updateClientCount(+1);
}

void PortListener::updateClientCount(int change)
{
    m_clients += change;
    emit clientsChanged(m_clients);
}

SimulatorServer::SimulatorServer(SimulatedTerminals &terminals)
    : m_listener(new PortListener(terminals))
{
    m_thread.setObjectName(QStringLiteral("simulator server"));
    m_listener->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    m_thread.start();
}

SimulatorServer::~SimulatorServer()
{
    m_thread.quit();
    m_thread.wait();
}

QString SimulatorServer::start(quint16 port)
{
    QString error;
    const QString path = SimProtocol::socketPath(port);
    QMetaObject::invokeMethod(
        m_listener, [&] { error = m_listener->listen(path); }, Qt::BlockingQueuedConnection);
    return error;
}
