// Cost of one polling pass with both fields open, no key and no refresh: against
// the stand-in driver talking to a live simulator, and against the recording
// driver (the program's own share). Also counts the driver calls a pass makes.

#include "app/frmlumicador.h"
#include "sim/simulador/simulatorserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int warmUpPasses = 200;
constexpr int measuredPasses = 5000;

struct Figures
{
    double medianUs;
    double p90Us;
};

// A window whose service is started but whose timers are left off: the
// benchmark runs the passes itself.
void startStill(FrmLumicador &window)
{
    window.BtIniciar_Click();
    window.TParalela.stop();
    window.TMensagem.stop();
}

void runPass(FrmLumicador &window)
{
    window.TParalela_Timer();
    window.TParalela.stop();
}

Figures measurePasses(FrmLumicador &window)
{
    for (int i = 0; i < warmUpPasses; ++i)
        runPass(window);
    std::vector<qint64> nanoseconds;
    nanoseconds.reserve(measuredPasses);
    QElapsedTimer clock;
    for (int i = 0; i < measuredPasses; ++i) {
        clock.start();
        runPass(window);
        nanoseconds.push_back(clock.nsecsElapsed());
    }
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return {nanoseconds[nanoseconds.size() / 2] / 1000.0, nanoseconds[nanoseconds.size() * 9 / 10] / 1000.0};
}

} // namespace

int main(int argc, char *argv[])
{
    // A runtime folder of its own, so a simulator already running is left alone.
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QApplication app(argc, argv);

    SimulatedTerminals terminals;
    SimulatorServer server(terminals);
    if (const QString error = server.start(0x378); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    FrmLumicador withSimulator({QStringLiteral(STANDIN_DRIVER)});
    startStill(withSimulator);
    const Figures simulated = measurePasses(withSimulator);

    FrmLumicador withRecorder({QStringLiteral(RECORDING_DRIVER)});
    startStill(withRecorder);
    const Figures own = measurePasses(withRecorder);

    QLibrary recorder(QStringLiteral(RECORDING_DRIVER));
    auto count = reinterpret_cast<int (*)()>(recorder.resolve("Rec_Count"));
    auto clearCalls = reinterpret_cast<void (*)()>(recorder.resolve("Rec_ClearCalls"));
    if (!count || !clearCalls)
        return 1;
    clearCalls();
    runPass(withRecorder);
    const int callsPerPass = count();
    clearCalls();
    withRecorder.TMensagem_Timer(); // a load on both terminals: one refresh each
    runPass(withRecorder);
    const int callsPerRefresh = (count() - callsPerPass) / 2;

    std::printf("| measure | figure |\n|---|---|\n");
    std::printf("| pass, stand-in driver and simulator, median | %.1f us |\n", simulated.medianUs);
    std::printf("| pass, stand-in driver and simulator, 90th percentile | %.1f us |\n", simulated.p90Us);
    std::printf("| pass, recording driver (program's own share), median | %.2f us |\n", own.medianUs);
    std::printf("| program's share of a pass | %.1f %% |\n", 100.0 * own.medianUs / simulated.medianUs);
    std::printf("| driver calls per pass, no key, no refresh | %d |\n", callsPerPass);
    std::printf("| driver calls per refresh | %d |\n", callsPerRefresh);
    return 0;
}
