#pragma once

#include "keyqueue.h"
#include "sim/protocol/protocol.h"
#include "terminaldisplay.h"

#include <QMutex>
#include <QObject>
#include <QTime>

#include <array>

// One line of the traffic pane.
struct TrafficEntry
{
    QTime time;
    int terminal = 0;
    QString command;
    QString payload;
};
Q_DECLARE_METATYPE(TrafficEntry)

// Shows bytes as text, with control bytes made visible as ⟨08⟩.
QString readableBytes(QByteArrayView bytes);

// Terminals 0 and 1 of the simulated port: their displays and key queues.
// The server thread applies the driver's requests while the window presses keys
// and repaints, so every access goes through one lock.
class SimulatedTerminals : public QObject
{
    Q_OBJECT

public:
    static constexpr int Count = 2;

    // Carries out one request of the driver and gives its answer. Requests for
    // terminals that do not exist have no effect.
    qint16 apply(const SimProtocol::Message &request);

    // False when the terminal's queue refuses the key.
    bool pressKey(int terminal, quint8 code);

    TerminalDisplay display(int terminal) const;
    int queuedKeys(int terminal) const;

signals:
    void displayChanged(int terminal);
    void keysChanged(int terminal);
    // Every request but the key polls that found no key, which come 100 times a second.
    void exchanged(const TrafficEntry &entry);

private:
    static bool exists(int terminal) { return terminal >= 0 && terminal < Count; }
    qint16 applyLocked(const SimProtocol::Message &request, TrafficEntry &entry);

    mutable QMutex m_mutex;
    std::array<TerminalDisplay, Count> m_displays;
    std::array<KeyQueue, Count> m_keys;
};
