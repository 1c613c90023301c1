// A child of the performance report. Opens either the control window, as the
// program does, or a bare Qt window as the floor to compare it with (--bare;
// --bare-text adds one label, so that fonts are loaded), and tells on its
// standard output:
//   shown <ns>        wall clock (CLOCK_REALTIME) when the window was first exposed
//   cpu-stopped <ms>  CPU time per second with the window open, service stopped
//   cpu-service <ms>  CPU time per second of service (with --service SECONDS)
//   peak-kb <kB>      peak resident memory, at exit
// With --queries SECONDS (and optionally --catalogo FILE) it serves instead on
// the recording driver, a code finishing on terminal 0 every 100 ms, and tells
//   passes-per-second <n>  polling passes actually run

#include "app/frmlumicador.h"
#include "recorder/recorder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

namespace {

double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// CPU time per second spent while the event loop runs for `seconds`.
double cpuPerSecond(int seconds)
{
    const double before = cpuMilliseconds();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuMilliseconds() - before) / seconds;
}

// Peak resident memory of this program. Not getrusage()'s ru_maxrss, which
// keeps the peak of the process that started this one (fork, then exec).
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

class FirstExpose : public QObject
{
public:
    using QObject::QObject;
    std::function<void()> onShown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && onShown) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::printf("shown %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            QTimer::singleShot(0, std::exchange(onShown, nullptr));
        }
        return QObject::eventFilter(watched, event);
    }
};

// Serves for `seconds`, a query on terminal 0 every 100 ms with a code from
// the generated catalogue, and tells how many passes ran a second.
int serveQueries(int seconds, const QString &catalog)
{
    Recorder recorder(QStringLiteral(RECORDING_DRIVER));
    FrmLumicador window({QStringLiteral(RECORDING_DRIVER)});
    if (!catalog.isEmpty())
        window.usaCatalogo(catalog);
    window.show();
    window.BtIniciar_Click();
    int passes = 0;
    QObject::connect(&window.TParalela, &QTimer::timeout, &window, [&passes] { ++passes; });
    QTimer queries;
    qint64 next = 0;
    QObject::connect(&queries, &QTimer::timeout, &window, [&] {
        window.Entrada[0] = QString::number(7890000000000 + (next++ * 7919 % 1000000) * 37);
        recorder.queueKey('\r');
        recorder.take();
    });
    queries.start(100);
    QEventLoop serving;
    QTimer::singleShot(seconds * 1000, &serving, &QEventLoop::quit);
    serving.exec();
    std::printf("passes-per-second %.1f\n", static_cast<double>(passes) / seconds);
    window.BtIniciar_Click();
    std::printf("peak-kb %ld\n", peakKb());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool withText = arguments.contains(QStringLiteral("--bare-text"));
    const bool bare = withText || arguments.contains(QStringLiteral("--bare"));
    const int serviceSeconds = arguments.value(arguments.indexOf(QStringLiteral("--service")) + 1).toInt();
    if (arguments.contains(QStringLiteral("--queries"))) {
        const int catalogAt = arguments.indexOf(QStringLiteral("--catalogo"));
        return serveQueries(arguments.value(arguments.indexOf(QStringLiteral("--queries")) + 1).toInt(),
                            catalogAt < 0 ? QString() : arguments.value(catalogAt + 1));
    }

    std::unique_ptr<QWidget> window;
    if (bare) {
        window = std::make_unique<QWidget>();
        window->resize(274, 251);
        if (withText)
            new QLabel(QStringLiteral("Porta LPT"), window.get());
    } else {
        window = std::make_unique<FrmLumicador>();
    }

    FirstExpose watcher;
    watcher.onShown = [&] {
        if (serviceSeconds > 0 && !bare) {
            auto *control = static_cast<FrmLumicador *>(window.get());
            std::printf("cpu-stopped %.3f\n", cpuPerSecond(serviceSeconds));
            control->BtIniciar_Click();
            QEventLoop settle; // the first message load and its refresh
            QTimer::singleShot(1500, &settle, &QEventLoop::quit);
            settle.exec();
            std::printf("cpu-service %.3f\n", cpuPerSecond(serviceSeconds));
            control->BtIniciar_Click();
        }
        QTimer::singleShot(200, &app, &QApplication::quit);
    };
    window->winId(); // the native window exists before it is shown
    window->windowHandle()->installEventFilter(&watcher);
    window->show();

    const int status = app.exec();
    std::printf("peak-kb %ld\n", peakKb());
    return status;
}
