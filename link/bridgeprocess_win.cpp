/*
 * Launches the bridge with a fresh channel name, puts it in a job object and waits for its first
 * line of output. Only the line "pronto" counts as success, and only then is the channel name
 * kept. On other endings the error text comes from the failed launch, the timeout or the bridge's
 * own standard error. The wait runs a nested event loop, so timers and other events of this
 * program may run before start returns.
 */
#include "bridgeprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <windows.h>

namespace {

constexpr int startWaitMs = 10000;

// A name nobody can guess in advance; the bridge makes the pipe only if no one
// has taken the name already.
QString newChannelName()
{
    // The random part is padded to sixteen hex digits: process 1234 and the value 255 end the name
    // in 1234-00000000000000ff.
    return QStringLiteral("\\\\.\\pipe\\lumicador-ponte-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

// A job that ends the bridge as soon as this program ends, whichever way.
std::shared_ptr<void> endWithThisProgram(qint64 bridgeId)
{
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return {};
    // With the limit set below, closing the job's last handle kills the processes in it, and
    // Windows closes that handle even when this program crashes. The caller must therefore keep
    // the returned pointer for as long as the bridge is to run.
    std::shared_ptr<void> owned(job, ::CloseHandle);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    HANDLE bridge = ::OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(bridgeId));
    if (bridge) {
        ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        ::AssignProcessToJobObject(job, bridge);
        ::CloseHandle(bridge);
    }
    return owned;
}

// Runs the event loop (the window keeps answering) until the bridge has said a
// line or ended, or `ms` have passed; whether it said a line.
bool waitForLine(QProcess &process, int ms)
{
    QEventLoop loop;
    // Output may arrive in pieces, so the loop ends only once a whole line is there.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (process.canReadLine())
            loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // The line or the end may have come before the loop starts, and its signal would not come
    // again, leaving the wait to run its full time. User input is held back meanwhile, so no click
    // or key is handled in the middle of the start.
    if (!process.canReadLine() && process.state() == QProcess::Running)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return process.canReadLine();
}

} // namespace

BridgeProcess::~BridgeProcess()
{
    m_process.kill();
    m_process.waitForFinished(startWaitMs);
}

QString BridgeProcess::programName()
{
    return QStringLiteral("lumicador-ponte.exe");
}

bool BridgeProcess::start(const QString &driverPath, QString &error)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(programName());
    const QString channel = newChannelName();
    // Keeps Windows from opening a console window for the bridge.
    m_process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *arguments) { arguments->flags |= CREATE_NO_WINDOW; });
    m_process.start(program, {QStringLiteral("--canal"), channel, QStringLiteral("--driver"),
                              QDir::toNativeSeparators(driverPath), QStringLiteral("--cliente"),
                              QString::number(QCoreApplication::applicationPid())});
    if (!m_process.waitForStarted(startWaitMs)) {
        error = QCoreApplication::translate("UlmexLpt", "%1 não pôde ser iniciada: %2")
                    .arg(QDir::toNativeSeparators(program), m_process.errorString());
        return false;
    }
    m_job = endWithThisProgram(m_process.processId());
    if (!waitForLine(m_process, startWaitMs)) {
        // A bridge that ended without a line falls through: the read below then yields no
        // "pronto", and its standard error is used.
        if (m_process.state() == QProcess::Running) {
            m_process.kill();
            m_process.waitForFinished(startWaitMs);
            error = QCoreApplication::translate("UlmexLpt", "%1 não ficou pronta em %2 segundos (o driver não "
                                                            "terminou de carregar) e foi encerrada.")
                        .arg(programName())
                        .arg(startWaitMs / 1000);
            return false;
        }
    }
    if (m_process.readLine().trimmed() != "pronto") {
        // Lets the bridge finish first, so that its whole error text has arrived.
        m_process.waitForFinished(startWaitMs);
        error = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
        if (error.isEmpty())
            error = QCoreApplication::translate("UlmexLpt", "%1 terminou sem dizer por quê").arg(programName());
        return false;
    }
    m_channel = channel.toStdString();
    return true;
}
