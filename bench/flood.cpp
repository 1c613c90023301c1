/*
 * Floods a simulator server living in this same process from a client thread, while the calling
 * thread keeps the event loop turning and times how late a 10 ms timer fires. The three runs go
 * one after another: an idle baseline, display frames, then polls left unread. The peak is the
 * whole process's high-water mark, so each run's figure includes what earlier runs reached, and
 * the baseline has to come first.
 */
#include "flood.h"

#include "sim/simulador/simulatorserver.h"
#include "sim/simulador/simulatorwindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int displayFrames = 200000;
constexpr int pingIntervalMs = 10;

double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel gives this value in kB: "VmHWM: 51200 kB" comes out as 50.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

int connectTo(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Display frames as fast as they go, answers read alongside.
void floodDisplay(int fd)
{
    QByteArray batch;
    for (int i = 0; i < 100; ++i)
        batch += SimProtocol::encode({SimProtocol::Kind::Display, 0, QByteArray("Cod:78912345678904")});
    char answers[65536];
    for (int sent = 0; sent < displayFrames; sent += 100) {
        if (::send(fd, batch.constData(), batch.size(), MSG_NOSIGNAL) <= 0)
            return;
        // Takes whatever answers are waiting without blocking, so that they do not pile up unread
        // and the cost stays that of the frames.
        while (::recv(fd, answers, sizeof answers, MSG_DONTWAIT) > 0) { }
    }
}

// Key polls with no answer ever read; true when the simulator hung up.
bool floodUnreadPolls(int fd)
{
    QByteArray batch;
    for (int i = 0; i < 1000; ++i)
        batch += SimProtocol::encode({SimProtocol::Kind::KeyPoll, 0, {}});
    QElapsedTimer clock;
    clock.start();
    // A send stuck on a full socket gives up after 100 ms with EAGAIN, which lets the loop look at
    // its 20 s limit again; any other error counts as the hang-up.
    const timeval timeout{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    while (clock.elapsed() < 20000) {
        if (::send(fd, batch.constData(), batch.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN)
            return true;
    }
    return false;
}

// Runs the event loop while `flood` runs in a thread, timing a 10 ms ping.
FloodCost underFlood(const std::function<void()> &flood)
{
    std::atomic<bool> done = false;
    std::thread client([&] {
        flood();
        done = true;
    });
    double worst = 0;
    QElapsedTimer since;
    since.start();
    QTimer ping;
    ping.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    QObject::connect(&ping, &QTimer::timeout, &loop, [&] {
        // Ticks 14.5 ms apart are 4.5 ms late; early ticks go negative and never replace the
        // starting 0.
        worst = std::max(worst, since.nsecsElapsed() / 1e6 - pingIntervalMs);
        since.restart();
        // Tested after the measurement, so the tick that ends the loop still counts.
        if (done)
            loop.quit();
    });
    ping.start(pingIntervalMs);
    loop.exec();
    client.join();
    QEventLoop settle; // what the flood left for the window
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    return {worst, peakMb()};
}

} // namespace

FloodFigures measureFloods(quint16 port)
{
    SimulatedTerminals terminals;
    SimulatorServer server(terminals);
    FloodFigures figures;
    if (!server.start(port).isEmpty())
        return figures;
    SimulatorWindow window(terminals, port);
    window.show();
    window.trafficToggle()->click(); // the pane shown: the dearest case
    const QByteArray path = QFile::encodeName(SimProtocol::socketPath(port));

    figures.idle = underFlood([] { QThread::msleep(2000); });
    const int display = connectTo(path);
    figures.display = underFlood([display] { floodDisplay(display); });
    ::close(display);
    const int unread = connectTo(path);
    // The client thread writes cutOff; underFlood joins that thread before it returns, so the
    // value is settled when figures is returned.
    figures.unreadPolls = underFlood([&figures, unread] { figures.cutOff = floodUnreadPolls(unread); });
    ::close(unread);
    return figures;
}
