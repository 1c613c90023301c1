#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <array>

// eSpeak NG with its Brazilian voice, run as a program of its own (it is
// under the GPL; the program is not) and kept running: each line written to
// it is said, its samples coming out on its standard output. One engine
// speaks for one terminal. An engine that ends, or says nothing within
// AnswerMs of being asked, is replaced.
class SpeechEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr int AnswerMs = 2000;
    // Its output: a RIFF/WAVE header with a 16-byte "fmt " chunk, then the
    // samples, at the rate of eSpeak NG's own voices.
    static constexpr qsizetype WaveHeaderBytes = 44;
    static constexpr int VoiceRate = 22050;
    // Output this recent: the engine may still be saying the last line.
    static constexpr int QuietMs = 40;
    // After an engine ended, the next starts after 1 s, then 2, 5, 10, 20 and 30 s.
    static constexpr std::array<int, 6> RestartPausesMs{1000, 2000, 5000, 10000, 20000, 30000};

    // `program`: the espeak-ng program's full path.
    explicit SpeechEngine(QString program, QObject *parent = nullptr);
    ~SpeechEngine() override;

    // Says `words`; what the engine was still making of an earlier line is
    // not heard (the engine is replaced when it may still be at it).
    void say(const QString &words);
    // Samples a second, from the engine's header; 0 before it said anything.
    int rate() const { return m_rate; }
    QString problem() const { return m_problem; }

    // The program's arguments: the voice, samples on standard output.
    static QStringList arguments();

signals:
    void samples(const QByteArray &mono16);
    void problemChanged(const QString &problem); // empty: speaks again

private:
    void start();
    void read();
    void ended();
    void setProblem(const QString &problem);
    bool mayStillSpeak() const;

    const QString m_program;
    QProcess *m_process = nullptr;
    QByteArray m_header;
    int m_rate = 0;
    QElapsedTimer m_lastOutput;
    QTimer m_answerDeadline;
    QString m_pending; // a line asked while the engine was being replaced
    QString m_problem;
    int m_endsInARow = 0;
};
