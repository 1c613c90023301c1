#pragma once

// The stand-in driver and the terminal simulator talk over a local socket in
// small length-prefixed binary messages:
//
//   u16 little-endian body length | u8 kind | u8 terminal | payload
//
// The driver sends one request and waits for one Answer carrying a signed
// 16-bit result. Both sides check every message and drop what does not fit.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace SimProtocol {

enum class Kind : quint8 {
    Display = 1, // payload: text bytes at the cursor
    KeyPoll = 2, // payload: none; answer: the next key, 0 when none
    Clear = 3,   // payload: none
    PosCur = 4,  // payload: line, column
    Config = 5,  // payload: port and timeout as configured, 16 bits each, little-endian;
                 // the first request of every connection
    Answer = 0x80, // payload: signed 16-bit result, little-endian
};

constexpr int HeaderSize = 2;      // the length field
constexpr int BodyPrefixSize = 2;  // kind and terminal
constexpr int MaxPayload = 1024;   // longer display text travels in several messages
constexpr int MaxTerminal = 99;    // terminals are named by two digits

struct Message
{
    Kind kind = Kind::Answer;
    quint8 terminal = 0;
    QByteArray payload;

    bool operator==(const Message &) const = default;
};

// Whether a message's kind, terminal and payload length fit together.
bool isValid(const Message &message);

QByteArray encode(const Message &message);
Message answer(qint16 result);
std::optional<qint16> answerValue(const Message &message);
Message configuration(quint16 port, qint16 timeout);

// Splits a byte stream into messages. Anything that does not fit is skipped by
// its declared length, so the stream keeps its framing.
class Reader
{
public:
    void append(const QByteArray &bytes);
    std::optional<Message> next();
    int droppedCount() const { return m_dropped; }

private:
    QByteArray m_buffer;
    int m_skip = 0; // bytes still to discard of an oversized message
    int m_dropped = 0;
};

// The socket that serves the simulated port, in the user's private runtime
// folder; empty, with the reason in `error`, when that folder is refused.
QString socketPath(quint16 port, QString *error = nullptr);

} // namespace SimProtocol
