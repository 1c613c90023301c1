/*
 * Waits on a single socket with poll(); sockets need no start here.
 */
#include "catalogo/conexao/netsystem.h"

#include <poll.h>

bool NetSystem::startUp()
{
    return true;
}

bool NetSystem::waitReady(int socket, bool forWriting, int ms)
{
    pollfd wanted{socket, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
    // Only a timeout gives 0; an error's -1 counts as ready.
    return ::poll(&wanted, 1, ms) != 0;
}
