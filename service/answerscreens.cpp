/*
 * Paces each terminal's answer: answer() returns the first screen, and the rest wait in m_later
 * until timer ticks send them through screenDue. The running timer itself marks a terminal as
 * showing. A new ask() cuts off whatever is left.
 */
#include "answerscreens.h"

#include "catalogo/copia/pricelookups.h"

AnswerScreens::AnswerScreens(PriceLookups &lookups, QObject *parent) : QObject(parent), m_lookups(lookups)
{
    for (int t = 0; t < Terminals; ++t) {
        m_timers[t].setInterval(ScreenMs);
        m_timers[t].setTimerType(Qt::PreciseTimer);
        connect(&m_timers[t], &QTimer::timeout, this, [this, t] { next(t); });
    }
}

void AnswerScreens::ask(int terminal, const QString &code)
{
    cut(terminal);
    m_lookups.ask(terminal, code);
}

// Each further screen a whole second after the one before, counted from this one.
std::optional<Screen> AnswerScreens::answer(int terminal)
{
    const std::optional<TerminalLines> lines = m_lookups.linesToShow(terminal);
    if (!lines)
        return std::nullopt;
    m_later[terminal] = lines->later;
    // A one-screen answer starts no timer, so screensEnded is not emitted for it.
    if (m_later[terminal].isEmpty())
        m_timers[terminal].stop();
    else
        m_timers[terminal].start();
    return Screen{lines->line1, lines->line2};
}

bool AnswerScreens::holdsIdleMessages(int terminal) const
{
    return m_lookups.awaiting(terminal) || showing(terminal);
}

void AnswerScreens::next(int terminal)
{
    // With two later screens, the ticks at 1000 and 2000 ms send them and the one at 3000 ms ends
    // the answer.
    if (m_later[terminal].isEmpty()) {
        m_timers[terminal].stop();
        emit screensEnded(terminal);
        return;
    }
    emit screenDue(terminal, m_later[terminal].takeFirst());
}

void AnswerScreens::stop()
{
    // Unsent screens stay in m_later until the next ask or answer replaces them.
    for (QTimer &timer : m_timers)
        timer.stop();
}

void AnswerScreens::cut(int terminal)
{
    m_later[terminal].clear();
    m_timers[terminal].stop();
}
