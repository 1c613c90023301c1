/*
 * Runs one thread per accepted connection, up to a fixed number of clients. A connection enters
 * through serve, which starts run on it; run then reads, applies and answers until the connection
 * ends or a send fails, closes it and marks its entry finished. A later serve, or the destructor,
 * joins that thread. One mutex guards the list, the finished flags and the closing of connections.
 */
#include "clientconnections.h"

#include <QThread>

#include <algorithm>

ClientConnections::ClientConnections(SimulatedTerminals &terminals, std::function<void(int)> countChanged)
    : m_terminals(terminals),
      m_countChanged(std::move(countChanged))
{ }

ClientConnections::~ClientConnections()
{
    std::list<Client> clients;
    {
        std::lock_guard lock(m_mutex);
        for (Client &client : m_clients) {
            if (!client.finished)
                ServerChannel::interrupt(client.connection); // its blocking read returns
        }
        // Splicing moves the nodes themselves, so the Client references the threads hold stay
        // valid. The joins wait until the lock is released, because run needs it to finish.
        clients.splice(clients.end(), m_clients);
    }
    for (Client &client : clients)
        client.thread.join();
}

bool ClientConnections::serve(ServerChannel::Connection connection)
{
    std::lock_guard lock(m_mutex);
    reapFinished();
    if (static_cast<int>(m_clients.size()) >= MaxClients) {
        ServerChannel::close(connection);
        return false;
    }
    ServerChannel::limitSendBuffer(connection, SendBufferBytes);
    Client &client = m_clients.emplace_back();
    client.connection = connection;
    client.thread = std::thread([this, &client] { run(client); });
    m_countChanged(static_cast<int>(m_clients.size()));
    return true;
}

void ClientConnections::reapFinished()
{
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (!it->finished) {
            ++it;
            continue;
        }
        // The flag is set under the mutex held here, so the thread has only to return and the join
        // is short.
        it->thread.join();
        it = m_clients.erase(it);
    }
}

// Reads whatever requests have come and answers all of them in one write. An
// answer that does not fit the send buffer means the client is too far behind.
void ClientConnections::run(Client &client)
{
    SimProtocol::Reader reader;
    char received[4096];
    QByteArray answers;
    for (;;) {
        const qint64 count = ServerChannel::read(client.connection, received, sizeof received);
        if (count <= 0)
            break;
        reader.append(QByteArray::fromRawData(received, count));
        answers.resize(0);
        while (const std::optional<SimProtocol::Message> request = reader.next()) {
            if (request->kind == SimProtocol::Kind::Answer)
                continue; // only the simulator answers
            const qint16 result = m_terminals.apply(*request);
            if (const int delay = m_answerDelayMs; delay > 0)
                QThread::msleep(delay);
            answers += SimProtocol::encode(SimProtocol::answer(result));
        }
        if (!answers.isEmpty() && !ServerChannel::sendWithoutWaiting(client.connection, answers))
            break;
    }
    // Closing and marking under one lock keeps the destructor from interrupting a descriptor
    // already closed and perhaps reused.
    std::lock_guard lock(m_mutex);
    ServerChannel::close(client.connection);
    client.finished = true;
    const int left = static_cast<int>(
        std::count_if(m_clients.begin(), m_clients.end(), [](const Client &c) { return !c.finished; }));
    m_countChanged(left);
}
