#pragma once

#include "sim/simulador/serverchannel.h"
#include "sim/simulador/simulatedterminals.h"

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// Serves each connected program on a thread of its own, with plain blocking
// system calls: one read brings its requests, one write takes their answers,
// as a plain server would, with nothing between the two. What a client can
// cost is bounded: at most MaxClients at once; its connection holds a few
// hundred answers, and a client that leaves that many unread is disconnected.
class ClientConnections
{
public:
    static constexpr int MaxClients = 64;
    static constexpr int SendBufferBytes = 2048; // the kernel doubles it: some hundreds of answers

    // `countChanged` is called, from any thread, whenever a client comes or goes.
    ClientConnections(SimulatedTerminals &terminals, std::function<void(int)> countChanged);
    ~ClientConnections(); // disconnects every client and waits for its thread
    ClientConnections(const ClientConnections &) = delete;
    ClientConnections &operator=(const ClientConnections &) = delete;

    // Takes over a connection; false, and the connection closed, when there
    // are too many clients already.
    bool serve(ServerChannel::Connection connection);

    // Every answer waits this long first, as a slow line would make it.
    void setAnswerDelay(int ms) { m_answerDelayMs = ms; }

private:
    struct Client
    {
        ServerChannel::Connection connection = 0;
        std::thread thread;
        bool finished = false;
    };
    void run(Client &client);
    void reapFinished(); // with m_mutex held

    SimulatedTerminals &m_terminals;
    std::function<void(int)> m_countChanged;
    std::mutex m_mutex;
    std::list<Client> m_clients;
    std::atomic<int> m_answerDelayMs = 0;
};
