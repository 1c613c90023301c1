/*
 * Turns a signal into a call on the event loop: the handler writes one byte into a socket pair,
 * and a notifier on the other end runs stop there, free of the limits on code inside a handler.
 */
#include "stoprequest.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalledEnd[2] = {-1, -1}; // the handler writes a byte into [0]; the loop reads [1]

void wakeTheLoop(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalledEnd[0], &byte, 1);
}

} // namespace

void onStopRequest(QObject *context, std::function<void()> stop)
{
    // Non-blocking ends keep the handler from stalling on a full socket and let the draining read
    // end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalledEnd) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalledEnd[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, stop = std::move(stop)] {
        char bytes[16];
        while (::read(signalledEnd[1], bytes, sizeof bytes) > 0) { }
        notifier->setEnabled(false); // once is enough
        stop();
    });
    // Handlers go in last, when the sockets they write to exist.
    struct sigaction action = {};
    action.sa_handler = wakeTheLoop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
