#include "driverlink.h"

bool DriverLink::configure(std::string channel, Wire::Configuration settings, int waitMs, std::int64_t serverProcess)
{
    drop();
    m_channelName = std::move(channel);
    m_serverProcess = serverProcess;
    m_configuration = Wire::configuration(settings);
    m_waitMs = waitMs > 0 ? waitMs : DefaultWaitMs;
    m_lateKeys.clear(); // keys of another port's terminals
    m_lastAttempt.reset();
    return ensureConnected() && m_configurationAnswered;
}

bool DriverLink::reconfigure(Wire::Configuration settings)
{
    if (!m_channel.isOpen())
        return false;
    m_configuration = Wire::configuration(settings);
    m_lateKeys.clear(); // keys typed before this start
    // Drops the connection if it fails.
    return transact(m_configuration).has_value() && m_channel.isOpen();
}

// Key polls answer the next key; display text is sent, and its answer dropped.
// A frame that does not fit has no effect.
int DriverLink::access(const char *frame)
{
    for (const Wire::Message &request : Wire::requestsForFrame(frame)) {
        if (request.kind == Wire::Kind::KeyPoll)
            return pollKey(request.terminal);
        exchange(request);
    }
    return 0;
}

int DriverLink::clear(int terminal)
{
    return send(Wire::Kind::Clear, terminal);
}

int DriverLink::posCur(int terminal, int line, int column)
{
    return send(Wire::Kind::PosCur, terminal, {static_cast<char>(line), static_cast<char>(column)});
}

int DriverLink::send(Wire::Kind kind, int terminal, std::string payload)
{
    if (!Wire::isValid(kind, terminal, payload.size()))
        return 0;
    exchange({kind, static_cast<std::uint8_t>(terminal), std::move(payload)});
    return 0;
}

std::optional<std::int16_t> DriverLink::exchange(const Wire::Message &request)
{
    if (!ensureConnected())
        return std::nullopt;
    return transact(request);
}

std::optional<std::int16_t> DriverLink::transact(const Wire::Message &request)
{
    if (m_unanswered.size() >= MaxUnanswered || !m_channel.send(Wire::encode(request))) {
        drop(); // the server stopped answering, or the channel failed
        return std::nullopt;
    }
    // While an earlier request is still unanswered the server is behind: take
    // what has come, but do not wait on it again.
    const auto wait = std::chrono::milliseconds(m_unanswered.empty() ? m_waitMs : 0);
    m_unanswered.push_back({request.kind, request.terminal, {}});
    m_sentAt.push_back(Clock::now());
    std::int16_t value = 0;
    switch (readAnswers(Clock::now() + wait, value)) {
    case Wait::Answered:
        return value;
    case Wait::TimedOut:
        return std::nullopt; // its answer is matched when it comes
    case Wait::Failed:
        drop();
        return std::nullopt;
    }
    return std::nullopt;
}

std::int16_t DriverLink::pollKey(std::uint8_t terminal)
{
    std::deque<std::int16_t> &late = m_lateKeys[terminal];
    if (const std::optional<std::int16_t> key = exchange({Wire::Kind::KeyPoll, terminal, {}}); key && *key != 0)
        late.push_back(*key);
    if (late.empty())
        return 0;
    const std::int16_t key = late.front();
    late.pop_front();
    return key;
}

bool DriverLink::ensureConnected()
{
    if (m_channel.isOpen())
        return true;
    const Clock::time_point now = Clock::now();
    if (!isConfigured() || (m_lastAttempt && now - *m_lastAttempt < std::chrono::milliseconds(RetryIntervalMs)))
        return false;
    m_lastAttempt = now;
    if (m_channel.open(m_channelName, m_waitMs, m_serverProcess)) {
        // Drops the connection if it fails.
        m_configurationAnswered = transact(m_configuration).has_value();
        return m_channel.isOpen();
    }
    drop();
    return false;
}

// Reads answers until the one to the latest request has come. Each answer
// belongs to the oldest request still unanswered; keys in late ones are kept.
DriverLink::Wait DriverLink::readAnswers(Clock::time_point deadline, std::int16_t &value)
{
    char buffer[256];
    for (;;) {
        while (const std::optional<Wire::Message> message = m_reader.next()) {
            const std::optional<std::int16_t> answer = Wire::answerValue(*message);
            if (!answer || m_unanswered.empty())
                continue;
            const Wire::Message request = m_unanswered.front();
            m_unanswered.pop_front();
            m_sentAt.pop_front();
            if (m_unanswered.empty()) {
                value = *answer;
                return Wait::Answered;
            }
            if (request.kind == Wire::Kind::KeyPoll && *answer != 0)
                m_lateKeys[request.terminal].push_back(*answer);
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        std::size_t received = 0;
        switch (m_channel.receive(buffer, sizeof buffer, left > 0 ? static_cast<int>(left) : 0, received)) {
        case LocalChannel::Received::Data:
            m_reader.append(buffer, received);
            break;
        case LocalChannel::Received::TimedOut:
            return Wait::TimedOut;
        case LocalChannel::Received::Failed:
            return Wait::Failed;
        }
    }
}

void DriverLink::drop()
{
    m_channel.close();
    m_reader = {};
    m_unanswered.clear(); // keys already received stay in m_lateKeys
    m_sentAt.clear();
}

std::chrono::milliseconds DriverLink::unansweredFor() const
{
    if (m_sentAt.empty())
        return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_sentAt.front());
}
