/*
 * Keeps one espeak-ng process running, writes each line to its standard input and emits the
 * samples it returns. say() starts the answer deadline, and read() stops it once samples arrive. A
 * process that is late or may still be busy is replaced at once through start(); one that ends by
 * itself goes through ended(), which waits before starting another.
 */
#include "voz/speechengine.h"

#include "voz/engineplace.h"

#include <QtEndian>

namespace {

// One line for the engine: no line break or control character inside.
QByteArray lineOf(const QString &words)
{
    // A line break inside would be read as two lines: "a\nb" is sent as "a b".
    QString line = words;
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return line.toUtf8() + '\n';
}

} // namespace

SpeechEngine::SpeechEngine(QString program, QObject *parent) : QObject(parent), m_program(std::move(program))
{
    m_answerDeadline.setSingleShot(true);
    m_answerDeadline.setInterval(AnswerMs);
    connect(&m_answerDeadline, &QTimer::timeout, this, [this] {
        setProblem(tr("o sintetizador de voz não respondeu em %1 s e foi trocado").arg(AnswerMs / 1000));
        start();
    });
    start();
}

SpeechEngine::~SpeechEngine()
{
    if (m_process) {
        // Disconnected first, so that the kill does not call ended() on an object being destroyed.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

QStringList SpeechEngine::arguments()
{
    return speechDataArguments() + QStringList{QStringLiteral("-v"), QStringLiteral("pt-br"),
                                               QStringLiteral("-s"), QStringLiteral("150"),
                                               QStringLiteral("-z"), QStringLiteral("--stdout")};
}

void SpeechEngine::start()
{
    if (m_process) {
        // Without this the kill would look like an engine ending by itself, and ended() would
        // report a problem and plan another start.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
        m_process->deleteLater();
    }
    // The new process sends its own header, and the old one's last output says nothing about it.
    m_header.clear();
    m_lastOutput.invalidate();
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &SpeechEngine::read);
    connect(m_process, &QProcess::finished, this, &SpeechEngine::ended);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A failed start emits no finished(); other errors are left out, since a crash emits both
        // and would be counted twice.
        if (error == QProcess::FailedToStart)
            ended();
    });
    m_process->start(m_program, arguments());
}

bool SpeechEngine::mayStillSpeak() const
{
    // Busy while no samples have answered the last line, or when the latest came under QuietMs
    // ago: at 25 ms it is replaced, at 60 ms reused.
    return m_answerDeadline.isActive() || (m_lastOutput.isValid() && m_lastOutput.elapsed() < QuietMs);
}

void SpeechEngine::say(const QString &words)
{
    if (mayStillSpeak())
        start();
    if (m_process->state() != QProcess::Running && m_process->state() != QProcess::Starting) {
        // Only the latest line is kept; an earlier one waiting is overwritten.
        m_pending = words;
        return;
    }
    m_process->write(lineOf(words));
    m_answerDeadline.start();
}

void SpeechEngine::read()
{
    QByteArray data = m_process->readAllStandardOutput();
    // The header may come in pieces: after 30 bytes, a read of 100 gives 14 to the header and 86
    // to the samples.
    if (m_header.size() < WaveHeaderBytes) {
        const qsizetype taken = std::min(WaveHeaderBytes - m_header.size(), data.size());
        m_header += data.left(taken);
        data.remove(0, taken);
        // Bytes 24 to 27 of the header hold the sample rate, little-endian.
        if (m_header.size() == WaveHeaderBytes)
            m_rate = static_cast<int>(qFromLittleEndian<quint32>(m_header.constData() + 24));
    }
    if (data.isEmpty())
        return;
    m_answerDeadline.stop();
    m_lastOutput.start();
    // Samples prove the engine works, so the restart pauses begin again at the shortest.
    m_endsInARow = 0;
    if (!m_problem.isEmpty())
        setProblem({});
    emit samples(data);
}

// The engine ended on its own, or could not start: why, from what it said,
// and a new one after a pause.
void SpeechEngine::ended()
{
    m_answerDeadline.stop();
    const QString said = QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed();
    if (m_process->error() == QProcess::FailedToStart)
        setProblem(tr("o sintetizador de voz %1 não pôde ser iniciado (%2)").arg(m_program, speechProgramHint()));
    else if (said.contains(QLatin1String("voice"), Qt::CaseInsensitive))
        setProblem(tr("o sintetizador de voz não tem a voz pt-br: %1").arg(said));
    else
        setProblem(
            tr("o sintetizador de voz terminou%1").arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said));
    // The first end in a row waits 1 s, the second 2 s; from the sixth on the index stays at 5,
    // which is 30 s.
    const int pause = RestartPausesMs[std::min<size_t>(m_endsInARow++, RestartPausesMs.size() - 1)];
    QTimer::singleShot(pause, this, [this] {
        start();
        // m_pending is emptied before say() runs, so say() can store the line again if the new
        // engine is not running either.
        if (!m_pending.isEmpty())
            say(std::exchange(m_pending, QString()));
    });
}

void SpeechEngine::setProblem(const QString &problem)
{
    // Repeated failures with the same text signal once.
    if (problem == m_problem)
        return;
    m_problem = problem;
    emit problemChanged(problem);
}
