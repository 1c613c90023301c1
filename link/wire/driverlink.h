#pragma once

#include "link/wire/localchannel.h"
#include "link/wire/wire.h"

#include <chrono>
#include <deque>
#include <map>
#include <optional>

// The driver's calls carried to whatever serves them (the terminal simulator,
// or the bridge that hosts a driver library of the other width) over a local
// channel. Every exchange is synchronous: one request, then its answer within
// the wait. The server answers every request, in order, so an answer that comes
// after its request gave up is still matched to it on a later exchange: a key
// it carries is handed out by the next key poll of that terminal, never lost.
// While the server is behind, calls take what has come without waiting again.
// A connection that fails, or whose server falls far behind, is dropped, and a
// new one is tried at most once a second, so a missing server costs a polling
// pass no more than one failed connect a second, and a server started later is
// picked up.
//
// Every connection starts by telling the server the port and timeout the
// driver was configured with.
//
// It runs inside the host's polling pass a hundred times a second, so it uses
// plain blocking calls bounded by the wait, and leaves the host's event loop alone.
class DriverLink
{
public:
    static constexpr int DefaultWaitMs = 500;
    static constexpr int RetryIntervalMs = 1000;

    // Selects the server's channel and connects at once; a wait of 0 or less
    // is the default; a `serverProcess`, when given, is the only one whose
    // channel is taken (see LocalChannel::open). Whether the server answered
    // the configuration in time.
    bool configure(std::string channel, Wire::Configuration settings, int waitMs, std::int64_t serverProcess = 0);
    // Sends a new configuration over the connection that is open, keeping it
    // (a bridge ends when its connection closes); false when there is none, it
    // failed or the server did not answer it in time.
    bool reconfigure(Wire::Configuration settings);
    bool isConfigured() const { return !m_channelName.empty(); }
    bool isConnected() const { return m_channel.isOpen(); }
    // How long the oldest request still unanswered has waited; 0 when none waits.
    std::chrono::milliseconds unansweredFor() const;

    // The driver's entry points, as a driver library answers them.
    int access(const char *frame);
    int clear(int terminal);
    int posCur(int terminal, int line, int column);

    // The answer to the request, or nothing when it did not come in time or the
    // server could not be reached.
    std::optional<std::int16_t> exchange(const Wire::Message &request);
    // The terminal's next key, 0 when none: first the keys of answers that came
    // late, in order, then the one this poll brings.
    std::int16_t pollKey(std::uint8_t terminal);

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t MaxUnanswered = 256;

    int send(Wire::Kind kind, int terminal, std::string payload = {});
    // Connects when not connected; whether the configuration was answered
    // (true on a connection already open).
    bool ensureConnected();
    // Sends the request on the open connection and reads until its answer.
    std::optional<std::int16_t> transact(const Wire::Message &request);
    enum class Wait { Answered, TimedOut, Failed };
    Wait readAnswers(Clock::time_point deadline, std::int16_t &value);
    void drop();

    LocalChannel m_channel;
    Wire::Reader m_reader;
    std::deque<Wire::Message> m_unanswered; // requests sent, oldest first
    std::deque<Clock::time_point> m_sentAt; // when each was sent
    std::map<std::uint8_t, std::deque<std::int16_t>> m_lateKeys;
    std::string m_channelName;
    Wire::Message m_configuration; // as the host asked for it
    int m_waitMs = DefaultWaitMs;
    std::optional<Clock::time_point> m_lastAttempt;
    bool m_configurationAnswered = false; // by the connection made last
    std::int64_t m_serverProcess = 0;
};
