#pragma once

// The stand-in driver and the terminal simulator talk over a local socket in
// the driver stand-ins' message format (link/wire/wire.h), seen here in the
// toolkit's own types.

#include "link/wire/wire.h"
#include "sim/protocol/portplace.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace SimProtocol {

using Wire::Kind;
constexpr int HeaderSize = Wire::HeaderSize;
constexpr int BodyPrefixSize = Wire::BodyPrefixSize;
constexpr int MaxPayload = Wire::MaxPayload;
constexpr int MaxTerminal = Wire::MaxTerminal;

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
    void append(const QByteArray &bytes) { m_wire.append(bytes.constData(), bytes.size()); }
    std::optional<Message> next();
    int droppedCount() const { return m_wire.droppedCount(); }

private:
    Wire::Reader m_wire;
};

} // namespace SimProtocol
