#include "simulatorserver.h"

#include <QRegularExpression>

#include <memory>

namespace {

// Qt names some system errors only by their number ("Unknown error 24"):
// the system's own words for it are clearer.
QString describedError(QString error)
{
    static const QRegularExpression unknown(QStringLiteral("Unknown error (\\d+)$"));
    if (const QRegularExpressionMatch number = unknown.match(error); number.hasMatch())
        error.replace(number.capturedStart(), number.capturedLength(),
                      ServerChannel::systemError(number.captured(1).toInt()));
    return error;
}

} // namespace

PortListener::PortListener(SimulatedTerminals &terminals)
    : m_server(this),
      m_watch(this),
      m_connections(terminals, [this](int count) {
          QMetaObject::invokeMethod(
              this, [this, count] { emit clientsChanged(count); }, Qt::QueuedConnection);
      })
{
    m_server.accepted = [this](ServerChannel::Connection connection) { accept(connection); };
    m_watch.setInterval(RelistenIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &PortListener::keepListening);
}

QString PortListener::listen(const QString &path, const QString &lockPath)
{
    m_path = path;
    switch (m_lock.lock(lockPath)) {
    case LockedFile::Result::Locked:
        break;
    case LockedFile::Result::Busy:
        return tr("Outro simulador já atende esta porta (%1).").arg(path);
    case LockedFile::Result::Failed:
        return tr("Não foi possível criar %1.").arg(lockPath);
    }
    if (QString error = openSocket(Claim::Place); !error.isEmpty())
        return error;
    m_watch.start();
    return {};
}

// Listens on the socket path, first claiming the place (clearing what a
// simulator that died left there) when told to.
QString PortListener::openSocket(Claim claim)
{
    const ServerChannel::Place place = claim == Claim::Place ? ServerChannel::claimPlace(m_path)
                                                             : ServerChannel::Place{};
    if (!place.error.isEmpty())
        return place.error;
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_path))
        return tr("Não foi possível abrir %1: %2").arg(m_path, m_server.errorString());
    return {};
}

// QLocalServer closes itself, removing its socket, when accept() fails (for want
// of file descriptors, say). The port is listened on again, and what happened
// stays shown.
void PortListener::keepListening()
{
    if (m_server.socketDescriptor() != -1)
        return;
    const QString cause = describedError(m_server.errorString());
    m_server.close(); // it may still count itself as listening, and removes its socket
    // The place was claimed at the start; connections still open may hold it
    // (a pipe's instances), so it is not claimed again.
    const QString error = openSocket(Claim::Nothing);
    const QString problem =
        error.isEmpty() ? tr("Às %1 a porta deixou de ser atendida (%2); voltou a ser atendida.")
                              .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), cause)
                        : tr("A porta deixou de ser atendida (%1). Nova tentativa em instantes. %2").arg(cause, error);
    if (problem != m_problem) {
        m_problem = problem;
        emit problemChanged(problem);
    }
}

// Only the simulator's own user may drive its terminals.
void PortListener::accept(ServerChannel::Connection connection)
{
    if (!ServerChannel::isSameUser(connection)) {
        ServerChannel::close(connection);
        return;
    }
    m_connections.serve(connection);
}

SimulatorServer::SimulatorServer(SimulatedTerminals &terminals) : m_listener(new PortListener(terminals))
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
    const QString path = SimProtocol::socketPath(port, &error);
    const QString lockPath = path.isEmpty() ? QString() : SimProtocol::lockPath(port, &error);
    if (lockPath.isEmpty())
        return error;
    QMetaObject::invokeMethod(
        m_listener, [&] { error = m_listener->listen(path, lockPath); }, Qt::BlockingQueuedConnection);
    return error;
}
