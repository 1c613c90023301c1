// The floors the performance report compares with, each a child program that
// tells its CPU time per second over a measuring window:
//   --timer SECONDS           the control window, not serving, and a 10 ms
//                             single-shot timer restarted from its own tick:
//                             what any program that wakes 100 times a second costs
//   --roundtrips PATH SECONDS two plain blocking round trips on a local socket
//                             every 10 ms: what the stand-in driver's exchanges cost
//   --echo PATH               a plain server answering each 4-byte request with
//                             6 bytes: what answering them costs a simulator
// Every child settles for a second first, then measures.

#include "app/frmlumicador.h"
#include "bench/cpuwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int settleMs = 1000;

sockaddr_un addressOf(const char *path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    return address;
}

// Runs the event loop for the settling second and then `seconds`, and tells
// the CPU time a second of the latter.
int measureEventLoop(QApplication &app, int seconds)
{
    double before = 0;
    QElapsedTimer window;
    QTimer::singleShot(settleMs, &app, [&] {
        before = CpuWindow::cpuMilliseconds();
        window.start();
    });
    QTimer::singleShot(settleMs + seconds * 1000, &app, [&] {
        std::printf("cpu-per-second %.3f\n", (CpuWindow::cpuMilliseconds() - before) / (window.nsecsElapsed() / 1e9));
        app.quit();
    });
    return app.exec();
}

int timerFloor(QApplication &app, int seconds)
{
    FrmLumicador window;
    window.show();
    QTimer tick;
    tick.setSingleShot(true);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &tick, qOverload<>(&QTimer::start));
    tick.start();
    return measureEventLoop(app, seconds);
}

bool exchange(int fd)
{
    const char request[4] = {2, 0, 2, 0}; // a key poll on terminal 0
    char answer[6];
    if (::send(fd, request, sizeof request, MSG_NOSIGNAL) != sizeof request)
        return false;
    return ::recv(fd, answer, sizeof answer, MSG_WAITALL) == sizeof answer;
}

int roundTrips(const char *path, int seconds)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return 1;
    const timespec interval{0, 10000000};
    double before = 0;
    timespec start{}, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (bool measuring = false;;) {
        if (!exchange(fd) || !exchange(fd))
            return 1;
        clock_nanosleep(CLOCK_MONOTONIC, 0, &interval, nullptr);
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double elapsedMs = (now.tv_sec - start.tv_sec) * 1000.0 + (now.tv_nsec - start.tv_nsec) / 1e6;
        if (!measuring && elapsedMs >= settleMs) {
            measuring = true;
            std::printf("measuring\n");
            std::fflush(stdout);
            before = CpuWindow::cpuMilliseconds();
        } else if (elapsedMs >= settleMs + seconds * 1000.0) {
            std::printf("cpu-per-second %.3f\n", (CpuWindow::cpuMilliseconds() - before) / seconds);
            return 0;
        }
    }
}

int echoServer(const char *path)
{
    ::unlink(path);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 4) != 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        char request[4];
        const char answer[6] = {4, 0, char(0x80), 0, 0, 0};
        while (::recv(client, request, sizeof request, MSG_WAITALL) == sizeof request
               && ::send(client, answer, sizeof answer, MSG_NOSIGNAL) == sizeof answer) { }
        ::close(client);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? argv[1] : "";
    if (mode == "--roundtrips" && argc > 3)
        return roundTrips(argv[2], std::atoi(argv[3]));
    if (mode == "--echo" && argc > 2)
        return echoServer(argv[2]);
    QApplication app(argc, argv);
    if (mode == "--timer" && argc > 2)
        return timerFloor(app, std::atoi(argv[2]));
    std::fprintf(stderr, "usage: bench_floor --timer SECONDS | --roundtrips PATH SECONDS | --echo PATH\n");
    return 2;
}
