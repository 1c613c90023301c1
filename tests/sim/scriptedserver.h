#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <atomic>

// A server on the simulated port's socket, in a thread of its own, that answers
// every batch of bytes it receives with fixed bytes (or with nothing), and
// counts the connections made to it.
class ScriptedServer
{
public:
    explicit ScriptedServer(const QString &path, QByteArray reply = {}) : m_reply(std::move(reply))
    {
        m_server = new QLocalServer;
        m_server->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
        m_thread.start();
        bool listening = false;
        QMetaObject::invokeMethod(
            m_server,
            [&] {
                QLocalServer::removeServer(path);
                listening = m_server->listen(path);
                QObject::connect(m_server, &QLocalServer::newConnection, m_server, [this] {
                    while (QLocalSocket *client = m_server->nextPendingConnection()) {
                        ++connections;
                        QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
                            client->readAll();
                            if (!m_reply.isEmpty())
                                client->write(m_reply);
                        });
                    }
                });
            },
            Qt::BlockingQueuedConnection);
        if (!listening)
            qFatal("scripted server cannot listen on %s", qPrintable(path));
    }

    ~ScriptedServer()
    {
        m_thread.quit();
        m_thread.wait();
    }

    std::atomic<int> connections = 0;

private:
    const QByteArray m_reply;
    QThread m_thread;
    QLocalServer *m_server;
};
