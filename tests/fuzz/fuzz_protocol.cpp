// Both sides of the simulator protocol on any bytes. The first byte picks the
// side and how the rest is cut into reads:
// - simulator side: requests parsed and applied to the simulated terminals;
// - driver side: answers parsed, and the bytes handed to the driver's command
//   entry as a frame (no simulator is configured, so nothing leaves it).

#include "link/ulmexlpt_abi.h"
#include "sim/simulador/simulatedterminals.h"

#include <cstdint>
#include <cstring>
#include <vector>

ULMEX_DECLARE_ENTRY_POINTS

namespace {

void feed(SimProtocol::Reader &reader, const uint8_t *data, size_t size, size_t chunk,
          const auto &onMessage)
{
    for (size_t at = 0; at < size; at += chunk) {
        reader.append(QByteArray(reinterpret_cast<const char *>(data + at),
                                 static_cast<qsizetype>(std::min(chunk, size - at))));
        while (const std::optional<SimProtocol::Message> message = reader.next()) {
            if (!SimProtocol::isValid(*message))
                __builtin_trap();
            onMessage(*message);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool simulatorSide = data[0] & 1;
    const size_t chunk = 1 + (data[0] >> 1);
    ++data;
    --size;

    SimProtocol::Reader reader;
    if (simulatorSide) {
        SimulatedTerminals terminals;
        feed(reader, data, size, chunk, [&terminals](const SimProtocol::Message &request) {
            const qint16 answer = terminals.apply(request);
            if (answer < 0 || answer > 255)
                __builtin_trap();
        });
        for (int t = 0; t < SimulatedTerminals::Count; ++t) {
            const TerminalDisplay display = terminals.display(t);
            if (display.cursorColumn() > TerminalDisplay::Columns || display.line(0).size() != TerminalDisplay::Columns)
                __builtin_trap();
        }
        return 0;
    }

    feed(reader, data, size, chunk, [](const SimProtocol::Message &answer) { SimProtocol::answerValue(answer); });
    std::vector<char> frame(data, data + size);
    frame.push_back('\0');
    const std::vector<char> before = frame;
    Dll_Acesso(frame.data());
    if (frame != before) // the driver never writes into the frame
        __builtin_trap();
    return 0;
}
