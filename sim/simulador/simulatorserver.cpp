#include "simulatorserver.h"

#include <QFile>
#include <QRegularExpression>

#include <cstring>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the simulator's own user may drive its terminals.
bool isSameUser(int descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid();
}

// Qt names some system errors only by their number ("Unknown error 24"):
// the system's own words for it are clearer.
QString describedError(QString error)
{
    static const QRegularExpression unknown(QStringLiteral("Unknown error (\\d+)$"));
    if (const QRegularExpressionMatch number = unknown.match(error); number.hasMatch())
        error.replace(number.capturedStart(), number.capturedLength(),
                      QString::fromLocal8Bit(std::strerror(number.captured(1).toInt())));
    return error;
}

} // namespace

PortListener::PortListener(SimulatedTerminals &terminals)
    : m_server(this),
      m_watch(this),
      m_connections(terminals, [this](int count) {
          QMetaObject::invokeMethod(this, [this, count] { emit clientsChanged(count); }, Qt::QueuedConnection);
      })
{
    m_server.accepted = [this](int descriptor) { accept(descriptor); };
    m_watch.setInterval(RelistenIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &PortListener::keepListening);
}

QString PortListener::listen(const QString &path)
{
    m_path = path;
    switch (m_lock.lock(path + QStringLiteral(".lock"))) {
    case LockedFile::Result::Locked:
        break;
    case LockedFile::Result::Busy:
        return tr("Outro simulador já atende esta porta (%1).").arg(path);
    case LockedFile::Result::Failed:
        return tr("Não foi possível criar %1.lock nesta pasta.").arg(path);
    }
    if (QString error = openSocket(); !error.isEmpty())
        return error;
    m_watch.start();
    return {};
}

// Listens on the socket path, removing a socket left there by a simulator that
// died; anything else found at the path is left alone and reported.
QString PortListener::openSocket()
{
    const QByteArray name = QFile::encodeName(m_path);
    struct stat info{};
    if (::lstat(name.constData(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode))
            return tr("Em %1 há algo que não é um socket; remova-o para simular esta porta.").arg(m_path);
        ::unlink(name.constData());
    }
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
    m_server.close(); // it may still count itself as listening
    const QString error = openSocket();
    const QString problem = error.isEmpty()
        ? tr("Às %1 a porta deixou de ser atendida (%2); voltou a ser atendida.")
              .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), cause)
        : tr("A porta deixou de ser atendida (%1). Nova tentativa em instantes. %2").arg(cause, error);
    if (problem != m_problem) {
        m_problem = problem;
        emit problemChanged(problem);
    }
}

void PortListener::accept(int descriptor)
{
    if (!isSameUser(descriptor)) {
        ::close(descriptor);
        return;
    }
    m_connections.serve(descriptor);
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
    const QString path = SimProtocol::socketPath(port, &error);
    if (path.isEmpty())
        return error;
    QMetaObject::invokeMethod(
        m_listener, [&] { error = m_listener->listen(path); }, Qt::BlockingQueuedConnection);
    return error;
}
