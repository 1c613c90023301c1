#pragma once

// The system's network calls where platforms differ: the headers of the
// resolver's and the sockets' calls (the same calls on every platform), their
// start, and a bounded wait on a socket. Platform code: netsystem_unix.cpp,
// netsystem_win.cpp.

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace NetSystem {

// Makes the system's sockets usable by this process, once (on Windows, before
// the resolver's first call); false when the system refused.
bool startUp();

// Waits up to `ms` for `socket` (libpq's PQsocket) to take more to send or to
// have something to read; true as soon as it does, or has failed (the caller's
// next step tells which), false when the time ran out.
bool waitReady(int socket, bool forWriting, int ms);

} // namespace NetSystem
