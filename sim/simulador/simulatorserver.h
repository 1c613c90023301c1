#pragma once

#include "base/lockedfile.h"
#include "sim/simulador/clientconnections.h"
#include "sim/simulador/simulatedterminals.h"

#include <QLocalServer>
#include <QThread>
#include <QTimer>

#include <memory>

// A local server that hands each accepted connection's descriptor on, with no
// QLocalSocket in between.
class DescriptorServer : public QLocalServer
{
public:
    using QLocalServer::QLocalServer;
    std::function<void(ServerChannel::Connection)> accepted;

protected:
    void incomingConnection(quintptr descriptor) override { accepted(descriptor); }
};

// Listens on the simulated port's socket; each program that connects is
// served on a thread of its own (ClientConnections), so answers never wait
// for the window or for another client. It lives in the server's own thread.
// When the server stops listening on its own (accept() failing for want of
// file descriptors makes QLocalServer close), it listens again.
class PortListener : public QObject
{
    Q_OBJECT

public:
    static constexpr int RelistenIntervalMs = 500;

    explicit PortListener(SimulatedTerminals &terminals);

    // Takes the port (its lock file) and listens on its socket. Empty on
    // success; otherwise why the port cannot be served.
    QString listen(const QString &path, const QString &lockPath);

    // Every answer waits this long first, as a slow line would make it.
    void setAnswerDelay(int ms) { m_connections.setAnswerDelay(ms); }

signals:
    void clientsChanged(int count);
    // Why the port is not served at the moment; empty once it is again.
    void problemChanged(const QString &problem);

private:
    enum class Claim { Place, Nothing };
    QString openSocket(Claim claim);
    void keepListening();
    void accept(ServerChannel::Connection connection);

    DescriptorServer m_server;
    QString m_path;
    LockedFile m_lock;
    QTimer m_watch;
    QString m_problem;
    ClientConnections m_connections; // last: its threads stop first
};

// Runs a PortListener in a thread of its own for the life of this object.
class SimulatorServer
{
public:
    explicit SimulatorServer(SimulatedTerminals &terminals);
    ~SimulatorServer();

    // Serves the port; empty on success, otherwise why it cannot be served
    // (another simulator already serves it, for instance).
    QString start(quint16 port);
    PortListener *listener() const { return m_listener; }

private:
    QThread m_thread;
    PortListener *m_listener;
};
