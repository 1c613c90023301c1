#pragma once

// The message format spoken between a driver stand-in and whatever serves its
// calls (the terminal simulator, or the driver bridge that hosts a library the
// program cannot load itself). Plain C++, so the bridge carries no toolkit.
//
//   u16 little-endian body length | u8 kind | u8 terminal | payload
//
// The calling side sends one request and waits for one Answer carrying a
// signed 16-bit result. Both sides check every message and drop what does not fit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Wire {

enum class Kind : std::uint8_t {
    Display = 1,   // payload: text bytes at the cursor
    KeyPoll = 2,   // payload: none; answer: the next key, 0 when none
    Clear = 3,     // payload: none
    PosCur = 4,    // payload: line, column
    Config = 5,    // payload: port and timeout as configured, 16 bits each, little-endian;
                   // the first request of every connection
    Answer = 0x80, // payload: signed 16-bit result, little-endian
};

constexpr std::size_t HeaderSize = 2;     // the length field
constexpr std::size_t BodyPrefixSize = 2; // kind and terminal
constexpr std::size_t MaxPayload = 1024;  // longer display text travels in several messages
constexpr int MaxTerminal = 99;           // terminals are named by two digits

struct Message
{
    Kind kind = Kind::Answer;
    std::uint8_t terminal = 0;
    std::string payload;

    bool operator==(const Message &) const = default;
};

// Whether a message's kind, terminal and payload length fit together.
bool isValid(Kind kind, int terminal, std::size_t payloadSize);
inline bool isValid(const Message &message)
{
    return isValid(message.kind, message.terminal, message.payload.size());
}

std::string encode(const Message &message);
Message answer(std::int16_t result);
std::optional<std::int16_t> answerValue(const Message &message);

struct Configuration
{
    std::uint16_t port = 0;
    std::int16_t timeout = 0;
};
Message configuration(Configuration settings);
std::optional<Configuration> configurationOf(const Message &message);

// Splits a byte stream into messages. Anything that does not fit is skipped by
// its declared length, so the stream keeps its framing.
class Reader
{
public:
    void append(const char *bytes, std::size_t size) { m_buffer.append(bytes, size); }
    std::optional<Message> next();
    int droppedCount() const { return m_dropped; }

private:
    std::string m_buffer;
    std::size_t m_skip = 0; // bytes still to discard of an oversized message
    int m_dropped = 0;
};

// The driver's command frames: byte 254, the terminal as two decimal digits,
// the command letter, then the payload, zero-terminated. A key poll ('K', no
// payload) is one request; display text ('D') is one request a MaxPayload
// piece, at least one. A frame that does not fit gives none.
std::vector<Message> requestsForFrame(const char *frame);
// The frame a Display or KeyPoll request stands for, without the terminating zero.
std::string frameFor(const Message &request);

} // namespace Wire
