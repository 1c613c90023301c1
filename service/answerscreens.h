#pragma once

#include "catalogo/consulta/lookup.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <optional>

class PriceLookups;

// What a catalogue adds to the terminals' service: a finished code is asked of
// the lookups, and its answer shown as a first screen, then each further
// screen (a long description's next part, a promotion, the price per unit) a
// second after the one before. While an answer is awaited or its screens are
// showing, the terminal's idle messages hold off.
class AnswerScreens : public QObject
{
    Q_OBJECT

public:
    static constexpr int Terminals = 2;
    static constexpr int ScreenMs = 1000;

    explicit AnswerScreens(PriceLookups &lookups, QObject *parent = nullptr);

    // Asks for `code`'s answer; what is left of the last answer is dropped.
    void ask(int terminal, const QString &code);
    // The first screen of an answer that came in since the last call, if
    // one did; its further screens follow, by screenDue.
    std::optional<Screen> answer(int terminal);
    bool holdsIdleMessages(int terminal) const;
    // Whether further screens are still to come, and when the next is due.
    bool showing(int terminal) const { return m_timers[terminal].isActive(); }
    int nextInMs(int terminal) const { return m_timers[terminal].remainingTime(); }
    // The second after a screen is up: the next one, or the end.
    void next(int terminal);
    // Nothing more shown on any terminal (the service stopped).
    void stop();

signals:
    void screenDue(int terminal, const Screen &screen);
    // A second after the answer's last screen: the idle messages may come back.
    void screensEnded(int terminal);

private:
    void cut(int terminal);

    PriceLookups &m_lookups;
    std::array<QList<Screen>, Terminals> m_later;
    std::array<QTimer, Terminals> m_timers;
};
