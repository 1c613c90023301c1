// The stand-in terminal port driver: instead of a parallel port, it talks to the
// terminal simulator serving the configured port number.

#include "link/ulmexlpt_abi.h"
#include "simulatorlink.h"

#include <cstring>

ULMEX_DECLARE_ENTRY_POINTS

namespace {

using SimProtocol::Kind;
using SimProtocol::Message;

constexpr unsigned char frameMarker = 254;
constexpr std::size_t framePrefix = 4; // marker, two digits, command letter

// Created on first use and kept for the life of the process, which the driver's
// host may end without unloading it.
SimulatorLink &link()
{
    static SimulatorLink *const instance = new SimulatorLink;
    return *instance;
}

int send(Kind kind, int terminal, QByteArray payload = {})
{
    if (terminal < 0 || terminal > SimProtocol::MaxTerminal)
        return 0;
    const Message request{kind, static_cast<quint8>(terminal), std::move(payload)};
    return link().exchange(request).value_or(0);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int ULMEX_CALL ConfigLpt(short port, short timeout)
{
    link().configure(static_cast<quint16>(port), timeout);
    return 0;
}

// Reads the frame and never writes to it. A frame that does not fit has no effect.
int ULMEX_CALL Dll_Acesso(char *frame)
{
    if (!frame)
        return 0;
    const std::size_t length = std::strlen(frame);
    if (length < framePrefix || static_cast<unsigned char>(frame[0]) != frameMarker
        || !isDigit(frame[1]) || !isDigit(frame[2]))
        return 0;
    const int terminal = (frame[1] - '0') * 10 + (frame[2] - '0');
    const char *payload = frame + framePrefix;
    const std::size_t payloadLength = length - framePrefix;

    switch (frame[3]) {
    case 'K':
        return payloadLength == 0 ? link().pollKey(static_cast<quint8>(terminal)) : 0;
    case 'D':
        // Long text goes in pieces; an empty frame still reaches the terminal.
        for (std::size_t at = 0; at == 0 || at < payloadLength; at += SimProtocol::MaxPayload) {
            const std::size_t piece = std::min<std::size_t>(SimProtocol::MaxPayload, payloadLength - at);
            send(Kind::Display, terminal, QByteArray(payload + at, static_cast<qsizetype>(piece)));
        }
        return 0;
    default:
        return 0;
    }
}

int ULMEX_CALL Dll_Clear(unsigned char terminal)
{
    send(Kind::Clear, terminal);
    return 0;
}

int ULMEX_CALL Dll_PosCur(unsigned char terminal, unsigned char line, unsigned char column)
{
    QByteArray position;
    position.append(static_cast<char>(line));
    position.append(static_cast<char>(column));
    send(Kind::PosCur, terminal, position);
    return 0;
}
