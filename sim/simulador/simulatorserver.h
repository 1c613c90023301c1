#pragma once

#include "simulatedterminals.h"

#include <QLocalServer>
#include <QThread>

// Listens on the simulated port's socket and answers the driver's requests. It
// lives in the server's own thread, so answers never wait for the window.
class PortListener : public QObject
{
    Q_OBJECT

public:
    explicit PortListener(SimulatedTerminals &terminals);

    // Empty on success; otherwise why the port cannot be served.
    QString listen(const QString &path);

signals:
    void clientsChanged(int count);

private:
    void acceptClients();
    void serve(QLocalSocket *client);
    void updateClientCount(int change);

    SimulatedTerminals &m_terminals;
    QLocalServer m_server;
    int m_clients = 0;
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
