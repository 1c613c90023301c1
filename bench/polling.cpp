// Cost of one polling pass with both fields open, no key and no refresh,
// against the recording driver (the program's own share). Also counts the
// driver calls a pass makes.

#include "polling.h"

#include "harness/startedwindow.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr int warmUpPasses = 200;
constexpr int measuredPasses = 5000;

void runPass(FrmLumicador &window)
{
    window.TParalela_Timer();
    window.TParalela.stop();
}

PassCost measurePasses(FrmLumicador &window)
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

PollingFigures measurePolling()
{
    PollingFigures figures;
    StartedWindow withRecorder(QStringLiteral(RECORDING_DRIVER));
    figures.ownShare = measurePasses(withRecorder.window);

    withRecorder.recorder.take();
    runPass(withRecorder.window);
    figures.callsPerPass = static_cast<int>(withRecorder.recorder.take().size());
    withRecorder.window.TMensagem_Timer(); // a load on both terminals: one refresh each
    runPass(withRecorder.window);
    figures.callsPerRefresh = (static_cast<int>(withRecorder.recorder.take().size()) - figures.callsPerPass) / 2;
    return figures;
}