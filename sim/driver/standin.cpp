// The stand-in terminal port driver: instead of a parallel port, it talks to the
// terminal simulator serving the configured port number.

#include "link/ulmexlpt_abi.h"
#include "link/wire/driverlink.h"
#include "sim/protocol/protocol.h"

#include <QFile>

ULMEX_DECLARE_ENTRY_POINTS

namespace {

// Created on first use and kept for the life of the process, which the driver's
// host may end without unloading it.
DriverLink &link()
{
    static DriverLink *const instance = new DriverLink;
    return *instance;
}

} // namespace

// The timeout is how long a call waits for the simulator, in milliseconds.
int ULMEX_CALL ConfigLpt(short port, short timeout)
{
    const auto portNumber = static_cast<quint16>(port);
    link().configure(QFile::encodeName(SimProtocol::socketPath(portNumber)).toStdString(), {portNumber, timeout},
                     timeout);
    return 0;
}

// Reads the frame and never writes to it.
int ULMEX_CALL Dll_Acesso(char *frame)
{
    return link().access(frame);
}

int ULMEX_CALL Dll_Clear(unsigned char terminal)
{
    return link().clear(terminal);
}

int ULMEX_CALL Dll_PosCur(unsigned char terminal, unsigned char line, unsigned char column)
{
    return link().posCur(terminal, line, column);
}
