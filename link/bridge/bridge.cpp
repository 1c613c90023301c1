/*
 * Turns each request from the pipe into one driver call and sends its 16-bit result back as the
 * answer. Serving is strictly sequential: the next request is taken only after the previous answer
 * has been written. A failed read or write ends the loop, and with it the serving.
 */
#include "bridge.h"

#include "link/bridge/hosteddriver.h"
#include "link/bridge/pipeserver.h"
#include "link/wire/wire.h"

namespace {

// The entry point's result, of which only the low 16 bits count.
std::int16_t answerTo(const Wire::Message &request, HostedDriver &driver)
{
    switch (request.kind) {
    case Wire::Kind::Config: {
        const Wire::Configuration settings = *Wire::configurationOf(request);
        return static_cast<std::int16_t>(driver.configLpt(static_cast<std::int16_t>(settings.port), settings.timeout));
    }
    case Wire::Kind::Display:
    case Wire::Kind::KeyPoll: {
        // The entry point takes a writable buffer, so it gets a local copy. Only its result
        // travels back, not what it leaves in the frame.
        std::string frame = Wire::frameFor(request); // zero-terminated, writable within its length
        return static_cast<std::int16_t>(driver.acesso(frame.data()));
    }
    case Wire::Kind::Clear:
        return static_cast<std::int16_t>(driver.clear(request.terminal));
    case Wire::Kind::PosCur:
        return static_cast<std::int16_t>(driver.posCur(request.terminal, static_cast<std::uint8_t>(request.payload[0]),
                                                       static_cast<std::uint8_t>(request.payload[1])));
    case Wire::Kind::Answer:
        break; // not a request; answered all the same, so answers stay in step
    }
    return 0;
}

} // namespace

void serveDriverCalls(PipeServer &pipe, HostedDriver &driver)
{
    // Lives across reads, since a pipe of bytes may split a request or deliver several at once.
    Wire::Reader reader;
    std::string bytes;
    while (pipe.read(bytes)) {
        reader.append(bytes.data(), bytes.size());
        bytes.clear();
        while (const std::optional<Wire::Message> request = reader.next()) {
            if (!pipe.write(Wire::encode(Wire::answer(answerTo(*request, driver)))))
                return;
        }
    }
}
