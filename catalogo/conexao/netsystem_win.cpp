#include "catalogo/conexao/netsystem.h"

bool NetSystem::startUp()
{
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// select(), not WSAPoll(): a connection that fails is told by select's
// exception set, where WSAPoll says nothing and the wait would run out.
bool NetSystem::waitReady(int socket, bool forWriting, int ms)
{
    const auto handle = static_cast<SOCKET>(socket);
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(handle, &ready);
    FD_SET(handle, &failed);
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    return ::select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &failed, &limit) != 0;
}
