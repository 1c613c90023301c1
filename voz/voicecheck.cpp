/*
 * Tests the voice setup without making a sound: one function has the engine synthesise a word and
 * examines its output, the other tries to open the sound device. An empty string means success.
 */
#include "voz/voicecheck.h"

#include "voz/audiooutput.h"
#include "voz/engineplace.h"
#include "voz/speechengine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("VoiceCheck", text);
}

constexpr int EngineCheckMs = 5000;

} // namespace

QString engineProblem(const QString &program)
{
    if (!QFileInfo(program).isExecutable())
        return tr("não há o sintetizador de voz %1: %2").arg(program, speechProgramHint());
    QProcess engine;
    engine.start(program, SpeechEngine::arguments());
    engine.write("um\n");
    // The end of input tells the engine there is no more text, so that it can finish and exit
    // within the time allowed.
    engine.closeWriteChannel();
    if (!engine.waitForFinished(EngineCheckMs)) {
        engine.kill();
        engine.waitForFinished();
        return tr("o sintetizador de voz %1 não respondeu em %2 s").arg(program).arg(EngineCheckMs / 1000);
    }
    const QString said = QString::fromLocal8Bit(engine.readAllStandardError()).trimmed();
    // A zero exit code is not enough: output no longer than the wave header contains no speech.
    if (engine.exitCode() != 0 || engine.readAllStandardOutput().size() <= SpeechEngine::WaveHeaderBytes)
        return tr("o sintetizador de voz %1 não fala com a voz pt-br: %2").arg(program, said);
    return {};
}

QString outputProblem(const QString &device)
{
    AudioOutput output(device);
    return output.open(SpeechEngine::VoiceRate);
}
