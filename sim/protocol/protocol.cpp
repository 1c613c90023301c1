#include "protocol.h"

#include "base/runtimefolder.h"

#include <QtEndian>

namespace SimProtocol {

namespace {

int expectedPayload(Kind kind)
{
    switch (kind) {
    case Kind::KeyPoll:
    case Kind::Clear:
        return 0;
    case Kind::PosCur:
    case Kind::Answer:
        return 2;
    case Kind::Config:
        return 4;
    case Kind::Display:
        return -1; // any length up to MaxPayload
    }
    return -2; // unknown kind: nothing fits
}

} // namespace

bool isValid(const Message &message)
{
    const int expected = expectedPayload(message.kind);
    if (expected == -2 || message.terminal > MaxTerminal || message.payload.size() > MaxPayload)
        return false;
    return expected == -1 || message.payload.size() == expected;
}

QByteArray encode(const Message &message)
{
    Q_ASSERT(isValid(message));
    QByteArray bytes(HeaderSize, Qt::Uninitialized);
    qToLittleEndian<quint16>(BodyPrefixSize + message.payload.size(), bytes.data());
    bytes.append(static_cast<char>(message.kind));
    bytes.append(static_cast<char>(message.terminal));
    bytes.append(message.payload);
    return bytes;
}

Message answer(qint16 result)
{
    QByteArray payload(2, Qt::Uninitialized);
    qToLittleEndian<qint16>(result, payload.data());
    return {Kind::Answer, 0, payload};
}

Message configuration(quint16 port, qint16 timeout)
{
    QByteArray payload(4, Qt::Uninitialized);
    qToLittleEndian<quint16>(port, payload.data());
    qToLittleEndian<qint16>(timeout, payload.data() + 2);
    return {Kind::Config, 0, payload};
}

std::optional<qint16> answerValue(const Message &message)
{
    if (message.kind != Kind::Answer || !isValid(message))
        return std::nullopt;
    return qFromLittleEndian<qint16>(message.payload.constData());
}

void Reader::append(const QByteArray &bytes)
{
    m_buffer.append(bytes);
}

std::optional<Message> Reader::next()
{
    for (;;) {
        if (m_skip > 0) {
            const int skipped = qMin<int>(m_skip, m_buffer.size());
            m_buffer.remove(0, skipped);
            m_skip -= skipped;
            if (m_skip > 0)
                return std::nullopt;
        }
        if (m_buffer.size() < HeaderSize)
            return std::nullopt;
        const int bodySize = qFromLittleEndian<quint16>(m_buffer.constData());
        if (bodySize < BodyPrefixSize || bodySize > BodyPrefixSize + MaxPayload) {
            m_buffer.remove(0, HeaderSize);
            m_skip = bodySize;
            ++m_dropped;
            continue;
        }
        if (m_buffer.size() < HeaderSize + bodySize)
            return std::nullopt;

        Message message;
        message.kind = static_cast<Kind>(static_cast<quint8>(m_buffer[HeaderSize]));
        message.terminal = static_cast<quint8>(m_buffer[HeaderSize + 1]);
        message.payload = m_buffer.mid(HeaderSize + BodyPrefixSize, bodySize - BodyPrefixSize);
        m_buffer.remove(0, HeaderSize + bodySize);
        if (isValid(message))
            return message;
        ++m_dropped;
    }
}

QString socketPath(quint16 port, QString *error)
{
    const RuntimeFolder folder = RuntimeFolder::find();
    if (error)
        *error = folder.error;
    if (folder.path.isEmpty())
        return {};
    return folder.path + QStringLiteral("/lumicador-lpt-") + QString::number(port, 16);
}

} // namespace SimProtocol
