#pragma once

#include "simulatedterminals.h"

#include <QLocalServer>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <memory>

// Listens on the simulated port's socket and answers the driver's requests. It
// lives in the server's own thread, so answers never wait for the window.
//
// What one client can cost is bounded: its unread requests (the socket's read
// buffer) and its unread answers (a client that falls too far behind is
// disconnected). When the server stops listening on its own (accept() failing
// for want of file descriptors makes QLocalServer close), it listens again.
class PortListener : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 ReadBufferBytes = 16 * 1024;
    static constexpr int MaxAnswersBehind = 300;
    static constexpr int RelistenIntervalMs = 500;

    explicit PortListener(SimulatedTerminals &terminals);

    // Takes the port (a lock beside its socket) and listens. Empty on success;
    // otherwise why the port cannot be served.
    QString listen(const QString &path);

    // Every answer waits this long first, as a slow line would make it.
    void setAnswerDelay(int ms) { m_answerDelayMs = ms; }

signals:
    void clientsChanged(int count);
    // Why the port is not served at the moment; empty once it is again.
    void problemChanged(const QString &problem);

private:
    QString openSocket();
    void keepListening();
    void acceptClients();
    void serve(QLocalSocket *client);
    void answer(QLocalSocket *client, SimProtocol::Reader &reader);
    void updateClientCount(int change);

    SimulatedTerminals &m_terminals;
    QLocalServer m_server;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QTimer m_watch;
    QString m_problem;
    int m_clients = 0;
    int m_answerDelayMs = 0;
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
