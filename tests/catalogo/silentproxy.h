#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <atomic>

// A PostgreSQL server's Unix socket stand-in, on a thread of its own: it
// passes bytes both ways between its clients and the real server's socket,
// until told to go silent; then it keeps every connection open and answers
// nothing, as a proxy that stopped forwarding. With no server behind it, it
// is silent from the start.
class SilentProxy
{
public:
    // Listens in `folder` as a server on `port` would; forwards to the socket
    // of `serverFolder` (none: silent from the start).
    SilentProxy(const QString &folder, int port, const QString &serverFolder = {})
        : m_socketName(QStringLiteral("%1/.s.PGSQL.%2").arg(folder).arg(port)),
          m_serverName(serverFolder.isEmpty() ? QString() : QStringLiteral("%1/.s.PGSQL.%2").arg(serverFolder).arg(port)),
          m_silent(serverFolder.isEmpty())
    {
        m_thread.start();
        m_server.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_server, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }

    ~SilentProxy()
    {
        QMetaObject::invokeMethod(&m_server, [this] { m_server.close(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    void goSilent() { m_silent = true; }
    // Silent, and reads nothing more either: what a client sends piles up
    // until its socket takes no more, as with a server that hangs.
    void goDeaf()
    {
        m_deaf = true;
        m_silent = true;
    }
    bool listening() const { return m_listening; }

private:
    void listen()
    {
        QLocalServer::removeServer(m_socketName);
        m_listening = m_server.listen(m_socketName);
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
            while (QLocalSocket *client = m_server.nextPendingConnection())
                pass(client);
        });
    }

    void pass(QLocalSocket *client)
    {
        if (m_serverName.isEmpty())
            return; // kept open, never read
        auto *server = new QLocalSocket(client);
        server->connectToServer(m_serverName);
        client->setReadBufferSize(64 * 1024); // unread, it stops taking from the socket
        const auto forward = [this](QLocalSocket *from, QLocalSocket *to) {
            QObject::connect(from, &QLocalSocket::readyRead, from, [this, from, to] {
                if (m_deaf)
                    return;
                const QByteArray bytes = from->readAll();
                if (!m_silent)
                    to->write(bytes);
            });
        };
        forward(client, server);
        forward(server, client);
    }

    QString m_socketName;
    QString m_serverName;
    std::atomic<bool> m_silent;
    std::atomic<bool> m_deaf = false;
    std::atomic<bool> m_listening = false;
    QThread m_thread;
    QLocalServer m_server;
};
