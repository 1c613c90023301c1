#pragma once

#include "voz/speechengine.h"
#include "voz/voiceplayer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// Where and how loud each terminal is heard: by default both on one stereo
// output, terminal 0 on the left channel and terminal 1 on the right; or each
// on an output of its own (a USB sound adapter beside each terminal).
struct VoiceSettings
{
    QString program;                     // the espeak-ng program
    std::array<QString, 2> outputs;      // both empty: one shared output, its two channels
    QString sharedOutput;                // that output; empty: the default one
    std::array<int, 2> volume{100, 100}; // 0 to 100

    bool sharesOneOutput() const { return outputs[0].isEmpty() && outputs[1].isEmpty(); }
    // The device `terminal` is heard on; empty: the default one.
    QString deviceOf(int terminal) const { return sharesOneOutput() ? sharedOutput : outputs[terminal]; }
    // "no canal esquerdo de default", "em usb0".
    QString whereHeard(int terminal) const;
};

// The price spoken at the terminal where it was asked: an engine a terminal,
// so both can speak at once, and their outputs. A new answer cuts what the
// terminal was saying; the last one can be heard again for a minute.
class TerminalVoices : public QObject
{
    Q_OBJECT

public:
    static constexpr int Terminals = 2;
    static constexpr int RepeatWithinMs = 60'000;
    // An Enter sooner than this after the answer is a scanner's, after its
    // code: it repeats nothing.
    static constexpr int RepeatAfterMs = 1000;

    explicit TerminalVoices(VoiceSettings settings, QObject *parent = nullptr);
    ~TerminalVoices() override;

    void say(int terminal, const QString &words);
    // The last answer again, when it was said from a second to a minute ago.
    bool repeat(int terminal);
    // Why the terminal is silent; empty while it speaks.
    QString problem(int terminal) const;
    const VoiceSettings &settings() const { return m_settings; }

signals:
    void problemChanged(int terminal, const QString &problem);
    // The first sample of what was asked reached the output, this long after.
    void heard(int terminal, double afterMs);

private:
    void engineSaid(int terminal, const QByteArray &samples);
    void outputFailed(int terminal, const QString &problem);
    void tell(int terminal);
    VoicePlayer &playerOf(int terminal);

    const VoiceSettings m_settings;
    std::array<std::unique_ptr<SpeechEngine>, Terminals> m_engines;
    std::vector<std::unique_ptr<VoicePlayer>> m_players;
    std::array<QString, Terminals> m_lastSaid;
    std::array<QElapsedTimer, Terminals> m_saidAt;
    std::array<QString, Terminals> m_outputProblem;
    std::array<QString, Terminals> m_told;
    std::array<int, Terminals> m_rate{};
    std::array<bool, Terminals> m_awaitingFirstSample{};
};
