// A child of the performance report. Opens either the control window, as the
// program does, or a bare Qt window as the floor to compare it with (--bare;
// --bare-text adds one label, so that fonts are loaded), and tells on its
// standard output:
//   shown <ns>        wall clock (CLOCK_REALTIME) when the window was first exposed
//   peak-kb <kB>      peak resident memory, at exit
//   anon-kb <kB>      private (anonymous) resident memory, at exit
// With --idle SECONDS [--driver PATH] it serves, both terminals idle, on the
// driver given (by default the one beside it), and after a settling second tells
//   cpu-per-second <ms>, passes-per-second <n>,
//   pass-us <median> <p90> <p99>, gap-ms <median> <p99> <max>
// With --queries SECONDS (and optionally --catalogo FILE) it serves instead on
// the recording driver, a code finishing on terminal 0 every 100 ms, and tells
//   passes-per-second <n>  polling passes actually run
// With --voice SECONDS --catalogo FILE --sound FOLDER it serves with the voice
// on, on sound devices of its own in FOLDER, both terminals speaking (a code
// finishing on terminal 0 every 2 s, an answer said on terminal 1 every 2 s
// between them), and tells
//   passes-per-second <n>, voice-first-ms <median>, voice-first-ms-p99 <p99>
//   (from the answer to its first sample played), voice-cpu-ms <per answer>
//   (the engines'), voice-answers <n>; and writes what was said, a line an
//   answer, in FOLDER/said.txt

#include "app/frmlumicador.h"
#include "bench/cpuwindow.h"
#include "bench/voice.h"
#include "harness/recorder.h"
#include "harness/testsound.h"
#include "voz/engineplace.h"
#include "voz/spokenwords.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

void printMemory()
{
    std::printf("peak-kb %ld\nanon-kb %ld\n", CpuWindow::statusKb("VmHWM"), CpuWindow::statusKb("RssAnon"));
}

// Serves with both terminals idle and times every pass, and the gaps between
// the starts of two passes, as the program runs them.
int serveIdle(int seconds, const QString &driver)
{
    FrmLumicador window(driver.isEmpty() ? UlmexLpt::defaultCandidates() : QStringList{driver});
    window.show();
    QObject::disconnect(&window.TParalela, &QTimer::timeout, &window, &FrmLumicador::TParalela_Timer);
    std::vector<double> passUs, gapMs;
    QElapsedTimer pass, sinceLast;
    bool measuring = false;
    QObject::connect(&window.TParalela, &QTimer::timeout, &window, [&] {
        pass.start();
        window.TParalela_Timer();
        if (!measuring)
            return;
        passUs.push_back(pass.nsecsElapsed() / 1000.0);
        if (sinceLast.isValid())
            gapMs.push_back(sinceLast.nsecsElapsed() / 1e6);
        sinceLast.start();
    });
    window.BtIniciar_Click();
    double before = 0;
    QElapsedTimer measuredWindow;
    QEventLoop serving;
    QTimer::singleShot(1000, &serving, [&] {
        measuring = true;
        std::printf("measuring\n");
        std::fflush(stdout);
        before = CpuWindow::cpuMilliseconds();
        measuredWindow.start();
    });
    QTimer::singleShot(1000 + seconds * 1000, &serving, &QEventLoop::quit);
    serving.exec();
    const double measured = measuredWindow.nsecsElapsed() / 1e9; // the timers above may fire a little off
    std::printf("cpu-per-second %.3f\npasses-per-second %.2f\n", (CpuWindow::cpuMilliseconds() - before) / measured,
                static_cast<double>(passUs.size()) / measured);
    std::printf("pass-us %.2f %.2f %.2f\n", percentile(passUs, 0.5), percentile(passUs, 0.9), percentile(passUs, 0.99));
    std::printf("gap-ms %.3f %.3f %.3f\n", percentile(gapMs, 0.5), percentile(gapMs, 0.99), percentile(gapMs, 1.0));
    window.BtIniciar_Click();
    printMemory();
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
    printMemory();
    return 0;
}

QString benchCode(qint64 n)
{
    return QString::number(7890000000000 + (n * 7919 % 1000000) * 37);
}

int serveSpeaking(int seconds, const QString &catalog, const QString &soundFolder)
{
    TestSound::useDevicesIn(soundFolder);
    Recorder recorder(QStringLiteral(RECORDING_DRIVER));
    FrmLumicador window({QStringLiteral(RECORDING_DRIVER)});
    window.usaCatalogo(catalog);
    VoiceSettings voice;
    voice.program = speechProgram();
    window.usaVoz(voice);
    window.show();
    window.BtIniciar_Click();
    TerminalVoices *voices = window.catalogo->voices();
    std::vector<double> heardMs;
    bool measuring = false;
    QObject::connect(voices, &TerminalVoices::heard, &window, [&](int, double ms) {
        if (measuring)
            heardMs.push_back(ms);
    });
    int passes = 0;
    QObject::connect(&window.TParalela, &QTimer::timeout, &window, [&] { passes += measuring ? 1 : 0; });
    const QStringList answers = benchAnswers();
    // What both terminals said while measured, for the floor to say the same.
    QFile said(soundFolder + QStringLiteral("/said.txt"));
    said.open(QIODevice::WriteOnly);
    QObject::connect(&window, &FrmLumicador::consultaFeita, &window, [&](int, const QString &, const Lookup &lookup) {
        if (measuring)
            said.write(answerInWords(lookup).toUtf8() + '\n');
    });
    QTimer customers;
    qint64 turn = 0;
    QObject::connect(&customers, &QTimer::timeout, &window, [&] {
        if (turn % 2 == 0) {
            window.Entrada[0] = benchCode(turn);
            recorder.queueKey('\r');
            recorder.take();
        } else {
            voices->say(1, answers[turn % answers.size()]);
            if (measuring)
                said.write(answers[turn % answers.size()].toUtf8() + '\n');
        }
        ++turn;
    });
    customers.start(1000);
    double cpuBefore = 0;
    qint64 turnBefore = 0;
    QEventLoop serving;
    QTimer::singleShot(2000, &serving, [&] {
        measuring = true;
        cpuBefore = childrenCpuMs(getpid(), "espeak-ng");
        turnBefore = turn;
    });
    QTimer::singleShot(2000 + seconds * 1000, &serving, &QEventLoop::quit);
    serving.exec();
    const qint64 answersSaid = std::max<qint64>(1, turn - turnBefore);
    std::printf("passes-per-second %.1f\n", static_cast<double>(passes) / seconds);
    std::printf("voice-first-ms %.1f\nvoice-first-ms-p99 %.1f\nvoice-cpu-ms %.2f\nvoice-answers %lld\n",
                percentile(heardMs, 0.5), percentile(heardMs, 0.99),
                (childrenCpuMs(getpid(), "espeak-ng") - cpuBefore) / double(answersSaid),
                static_cast<long long>(heardMs.size()));
    window.BtIniciar_Click();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool withText = arguments.contains(QStringLiteral("--bare-text"));
    const bool bare = withText || arguments.contains(QStringLiteral("--bare"));
    if (arguments.contains(QStringLiteral("--idle"))) {
        const int driverAt = arguments.indexOf(QStringLiteral("--driver"));
        return serveIdle(arguments.value(arguments.indexOf(QStringLiteral("--idle")) + 1).toInt(),
                         driverAt < 0 ? QString() : arguments.value(driverAt + 1));
    }
    if (arguments.contains(QStringLiteral("--voice"))) {
        return serveSpeaking(arguments.value(arguments.indexOf(QStringLiteral("--voice")) + 1).toInt(),
                             arguments.value(arguments.indexOf(QStringLiteral("--catalogo")) + 1),
                             arguments.value(arguments.indexOf(QStringLiteral("--sound")) + 1));
    }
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
    watcher.onShown = [&] { QTimer::singleShot(200, &app, &QApplication::quit); };
    window->winId(); // the native window exists before it is shown
    window->windowHandle()->installEventFilter(&watcher);
    window->show();

    const int status = app.exec();
    printMemory();
    return status;
}
