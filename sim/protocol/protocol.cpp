/*
 * Converts messages between the toolkit's types and the Wire ones at each call, leaving the format
 * and its checks to Wire. Payloads are copied by length in both directions, so zero bytes inside
 * them survive.
 */
#include "protocol.h"

namespace SimProtocol {

namespace {

Wire::Message toWire(const Message &message)
{
    return {message.kind, message.terminal, message.payload.toStdString()};
}

Message fromWire(const Wire::Message &message)
{
    return {message.kind, message.terminal, QByteArray::fromStdString(message.payload)};
}

} // namespace

bool isValid(const Message &message)
{
    // Needs only the payload's length, so the message is checked without being converted.
    return Wire::isValid(message.kind, message.terminal, message.payload.size());
}

QByteArray encode(const Message &message)
{
    return QByteArray::fromStdString(Wire::encode(toWire(message)));
}

Message answer(qint16 result)
{
    return fromWire(Wire::answer(result));
}

Message configuration(quint16 port, qint16 timeout)
{
    return fromWire(Wire::configuration({port, timeout}));
}

std::optional<qint16> answerValue(const Message &message)
{
    return Wire::answerValue(toWire(message));
}

std::optional<Message> Reader::next()
{
    if (std::optional<Wire::Message> message = m_wire.next())
        return fromWire(*message);
    return std::nullopt;
}

} // namespace SimProtocol
