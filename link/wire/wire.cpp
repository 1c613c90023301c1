/*
 * Translates between the driver's text frames, messages, and the bytes that cross the channel. On
 * the calling side requestsForFrame() splits a frame into requests and encode() turns each into
 * bytes; frameFor() rebuilds a frame from a request. Reader::next() cuts the incoming stream back
 * into messages, keeping incomplete ones buffered between calls. isValid() holds the size and
 * terminal rules that both directions share.
 */
#include "wire.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace Wire {

namespace {

constexpr unsigned char frameMarker = 254;
constexpr std::size_t framePrefix = 4; // marker, two digits, command letter
constexpr char displayLetter = 'D';
constexpr char keyPollLetter = 'K';

void putLittleEndian16(std::string &bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
}

std::uint16_t littleEndian16(const char *bytes)
{
    // The bytes go through unsigned char because a plain char may be signed, and F4 would then
    // spread its sign over the high byte. F4 01 gives 500.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8);
}

// The payload length a kind takes: a fixed size, -1 for any up to MaxPayload,
// -2 for a kind that does not exist.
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
        return -1;
    }
    // Reached by kinds read off the channel, since Reader::next() casts the byte to Kind before
    // checking it.
    return -2;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool isValid(Kind kind, int terminal, std::size_t payloadSize)
{
    const int expected = expectedPayload(kind);
    if (expected == -2 || terminal < 0 || terminal > MaxTerminal || payloadSize > MaxPayload)
        return false;
    return expected == -1 || payloadSize == static_cast<std::size_t>(expected);
}

std::string encode(const Message &message)
{
    assert(isValid(message));
    std::string bytes;
    bytes.reserve(HeaderSize + BodyPrefixSize + message.payload.size());
    // The length counts the kind and terminal bytes but not itself: a PosCur with its 2 payload
    // bytes is sent as length 4, then kind, terminal, line and column.
    putLittleEndian16(bytes, static_cast<std::uint16_t>(BodyPrefixSize + message.payload.size()));
    bytes.push_back(static_cast<char>(message.kind));
    bytes.push_back(static_cast<char>(message.terminal));
    bytes += message.payload;
    return bytes;
}

Message answer(std::int16_t result)
{
    Message message{Kind::Answer, 0, {}};
    putLittleEndian16(message.payload, static_cast<std::uint16_t>(result));
    return message;
}

std::optional<std::int16_t> answerValue(const Message &message)
{
    if (message.kind != Kind::Answer || !isValid(message))
        return std::nullopt;
    // The cast restores the sign that answer() took off: FF FF reads as -1.
    return static_cast<std::int16_t>(littleEndian16(message.payload.data()));
}

Message configuration(Configuration settings)
{
    Message message{Kind::Config, 0, {}};
    putLittleEndian16(message.payload, settings.port);
    putLittleEndian16(message.payload, static_cast<std::uint16_t>(settings.timeout));
    return message;
}

std::optional<Configuration> configurationOf(const Message &message)
{
    if (message.kind != Kind::Config || !isValid(message))
        return std::nullopt;
    return Configuration{littleEndian16(message.payload.data()),
                         static_cast<std::int16_t>(littleEndian16(message.payload.data() + 2))};
}

std::optional<Message> Reader::next()
{
    for (;;) {
        // What is left of a message with an impossible length is thrown away as it arrives,
        // possibly over several calls. Nothing may be read as a header until m_skip is 0, or the
        // reader would lose its place in the stream.
        if (m_skip > 0) {
            const std::size_t skipped = std::min(m_skip, m_buffer.size());
            m_buffer.erase(0, skipped);
            m_skip -= skipped;
            if (m_skip > 0)
                return std::nullopt;
        }
        if (m_buffer.size() < HeaderSize)
            return std::nullopt;
        const std::size_t bodySize = littleEndian16(m_buffer.data());
        if (bodySize < BodyPrefixSize || bodySize > BodyPrefixSize + MaxPayload) {
            m_buffer.erase(0, HeaderSize);
            m_skip = bodySize;
            ++m_dropped;
            continue;
        }
        // The header stays in the buffer, so the next call reads the length again once more bytes
        // have been appended.
        if (m_buffer.size() < HeaderSize + bodySize)
            return std::nullopt;

        Message message;
        message.kind = static_cast<Kind>(static_cast<unsigned char>(m_buffer[HeaderSize]));
        message.terminal = static_cast<std::uint8_t>(m_buffer[HeaderSize + 1]);
        message.payload = m_buffer.substr(HeaderSize + BodyPrefixSize, bodySize - BodyPrefixSize);
        m_buffer.erase(0, HeaderSize + bodySize);
        if (isValid(message))
            return message;
        // A message of a plausible length but a wrong kind, terminal or payload size is already
        // out of the buffer, so the loop simply goes on to the next one.
        ++m_dropped;
    }
}

std::vector<Message> requestsForFrame(const char *frame)
{
    if (!frame)
        return {};
    const std::size_t length = std::strlen(frame);
    // The length is tested first, so the marker, digits and letter can be read. The marker is
    // compared as unsigned because 254 in a signed char is -2. Marker, '0', '7', 'K' is a key poll
    // of terminal 7.
    if (length < framePrefix || static_cast<unsigned char>(frame[0]) != frameMarker || !isDigit(frame[1])
        || !isDigit(frame[2]))
        return {};
    const auto terminal = static_cast<std::uint8_t>((frame[1] - '0') * 10 + (frame[2] - '0'));
    const std::string_view payload(frame + framePrefix, length - framePrefix);

    switch (frame[3]) {
    case keyPollLetter:
        if (payload.empty())
            return {{Kind::KeyPoll, terminal, {}}};
        return {};
    case displayLetter: {
        // Long text goes in pieces; an empty frame still reaches the terminal.
        std::vector<Message> pieces;
        // The `at == 0` test gives an empty text its one piece. A text of MaxPayload + 1 bytes
        // makes two pieces, the second with 1 byte.
        for (std::size_t at = 0; at == 0 || at < payload.size(); at += MaxPayload)
            pieces.push_back({Kind::Display, terminal, std::string(payload.substr(at, MaxPayload))});
        return pieces;
    }
    default:
        return {};
    }
}

std::string frameFor(const Message &request)
{
    std::string frame;
    frame.push_back(static_cast<char>(frameMarker));
    // Two digits hold terminals up to 99; 7 is written as "07", the form requestsForFrame() reads.
    frame.push_back(static_cast<char>('0' + request.terminal / 10));
    frame.push_back(static_cast<char>('0' + request.terminal % 10));
    // Meant for key polls and display text: another kind would come out as a display frame without
    // text.
    frame.push_back(request.kind == Kind::KeyPoll ? keyPollLetter : displayLetter);
    if (request.kind == Kind::Display)
        frame += request.payload;
    return frame;
}

} // namespace Wire
