/*
 * Gives each of two terminals its own speech engine and carries the samples to the output where
 * that terminal is heard. say() cuts the old speech and starts the engine; its samples come back
 * through engineSaid, which queues them on a VoicePlayer opened on first use. The player's signals
 * return as heard() or as an output problem. Engine and output problems are merged into one text
 * per terminal, announced only when it changes.
 */
#include "voz/terminalvoices.h"

#include <QCoreApplication>

#include <algorithm>

QString VoiceSettings::whereHeard(int terminal) const
{
    const QString device = deviceOf(terminal).isEmpty() ? QStringLiteral("default") : deviceOf(terminal);
    if (!sharesOneOutput())
        return QCoreApplication::translate("TerminalVoices", "em %1").arg(device);
    // Terminal 0 on the left must match the routes playerOf builds for a shared output.
    return (terminal == 0 ? QCoreApplication::translate("TerminalVoices", "no canal esquerdo de %1")
                          : QCoreApplication::translate("TerminalVoices", "no canal direito de %1"))
        .arg(device);
}

TerminalVoices::TerminalVoices(VoiceSettings settings, QObject *parent)
    : QObject(parent),
      m_settings(std::move(settings))
{
    for (int t = 0; t < Terminals; ++t) {
        // Engines exist from the start, while players wait for the first samples, because their
        // rate comes from the engine.
        m_engines[t] = std::make_unique<SpeechEngine>(m_settings.program);
        connect(m_engines[t].get(), &SpeechEngine::samples, this,
                [this, t](const QByteArray &samples) { engineSaid(t, samples); });
        connect(m_engines[t].get(), &SpeechEngine::problemChanged, this, [this, t] { tell(t); });
    }
}

TerminalVoices::~TerminalVoices() = default;

void TerminalVoices::say(int terminal, const QString &words)
{
    m_lastSaid[terminal] = words;
    // This one clock serves both the window in which repeat() works and the delay reported by
    // heard().
    m_saidAt[terminal].start();
    m_awaitingFirstSample[terminal] = true;
    // Cutting comes before the engine starts, so the new samples cannot be wiped. A player that
    // does not carry this terminal merely clears an empty queue.
    for (const std::unique_ptr<VoicePlayer> &player : m_players)
        player->cut(terminal);
    m_engines[terminal]->say(words);
}

bool TerminalVoices::repeat(int terminal)
{
    // Both limits are inclusive: 999 ms is too soon, 1000 ms and 60 000 ms still repeat. As the
    // repeat goes through say(), the clock starts again and the window opens anew.
    if (m_lastSaid[terminal].isEmpty() || !m_saidAt[terminal].isValid() || m_saidAt[terminal].elapsed() > RepeatWithinMs
        || m_saidAt[terminal].elapsed() < RepeatAfterMs)
        return false;
    say(terminal, m_lastSaid[terminal]);
    return true;
}

QString TerminalVoices::problem(int terminal) const
{
    const QString engine = m_engines[terminal]->problem();
    // The engine's problem hides the output's, since without speech the output has nothing to
    // play.
    return engine.isEmpty() ? m_outputProblem[terminal] : engine;
}

void TerminalVoices::engineSaid(int terminal, const QByteArray &samples)
{
    // The rate must be stored first, because playerOf may build the player with it.
    m_rate[terminal] = m_engines[terminal]->rate();
    playerOf(terminal).queue(terminal, samples);
}

// The output this terminal is heard on, opened when it first has something
// to say, at the engine's rate.
VoicePlayer &TerminalVoices::playerOf(int terminal)
{
    const QString device = m_settings.deviceOf(terminal);
    for (const std::unique_ptr<VoicePlayer> &player : m_players) {
        // Looks up by terminal, not by device: a shared player lists both terminals, so the second
        // one to speak finds it and the output is not opened twice.
        if (std::any_of(player->routes().cbegin(), player->routes().cend(),
                        [terminal](const VoicePlayer::Route &route) { return route.terminal == terminal; }))
            return *player;
    }
    QList<VoicePlayer::Route> routes;
    if (m_settings.sharesOneOutput())
        routes = {{0, VoicePlayer::Left, m_settings.volume[0]}, {1, VoicePlayer::Right, m_settings.volume[1]}};
    else
        routes = {{terminal, VoicePlayer::Both, m_settings.volume[terminal]}};
    auto player = std::make_unique<VoicePlayer>(device, routes, m_rate[terminal]);
    for (const VoicePlayer::Route &route : routes) {
        const int t = route.terminal;
        // A shared output that fails silences both terminals, so each route reports it. The signal
        // comes from the player's thread; with this object as context, Qt queues the call to the
        // object's own thread.
        connect(player.get(), &VoicePlayer::failed, this,
                [this, t](const QString &problem) { outputFailed(t, problem); });
    }
    connect(player.get(), &VoicePlayer::firstSamplePlayed, this, [this](int played) {
        // A player can signal a first sample again after its queue ran dry in mid-speech; clearing
        // the flag lets one heard() through for each say().
        if (std::exchange(m_awaitingFirstSample[played], false))
            emit heard(played, double(m_saidAt[played].nsecsElapsed()) / 1e6);
    });
    m_players.push_back(std::move(player));
    return *m_players.back();
}

void TerminalVoices::outputFailed(int terminal, const QString &problem)
{
    m_outputProblem[terminal] = problem;
    tell(terminal);
}

void TerminalVoices::tell(int terminal)
{
    const QString now = problem(terminal);
    // Compares the merged text, so an output failing behind an unchanged engine problem emits
    // nothing.
    if (now == m_told[terminal])
        return;
    m_told[terminal] = now;
    emit problemChanged(terminal, now);
}
