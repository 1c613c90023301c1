#pragma once

#include "sim/protocol/protocol.h"
#include "sim/simulador/keyqueue.h"
#include "sim/simulador/terminaldisplay.h"

#include <QMutex>
#include <QObject>
#include <QTime>

#include <array>
#include <deque>
#include <vector>

// One line of the traffic pane.
struct TrafficEntry
{
    QTime time;
    int terminal = 0; // -1: the port as a whole
    QString command;
    QString payload;
    QByteArray frame; // the request as it came
};
Q_DECLARE_METATYPE(TrafficEntry)

// Shows bytes as text, with control bytes made visible as ⟨08⟩.
QString readableBytes(QByteArrayView bytes);

// Terminals 0 and 1 of the simulated port: their displays and key queues.
// The server thread applies the driver's requests while the window presses keys
// and repaints, so every access goes through one lock.
//
// The window is told of changes once, and then takes everything that changed
// since in one go, however fast requests come: what waits for it is bounded.
class SimulatedTerminals : public QObject
{
    Q_OBJECT

public:
    static constexpr int Count = 2;
    static constexpr int MaxPendingTraffic = 500;

    // What changed since the window last took an update.
    struct Update
    {
        std::vector<TrafficEntry> traffic; // oldest first
        int discarded = 0;                 // older entries dropped to keep the bound
        std::array<bool, Count> displays{};
        std::array<bool, Count> keys{};
    };

    // Carries out one request of the driver and gives its answer. Requests for
    // terminals that do not exist have no effect.
    qint16 apply(const SimProtocol::Message &request);

    // False when the terminal's queue refuses the key.
    bool pressKey(int terminal, quint8 code) { return pressKeys(terminal, QByteArray(1, static_cast<char>(code))); }
    // All the keys, in order, or none of them when they do not all fit.
    bool pressKeys(int terminal, QByteArrayView codes);

    TerminalDisplay display(int terminal) const;
    int queuedKeys(int terminal) const;

    // Takes what changed; the next change signals again.
    Update takeUpdate();

signals:
    // Something changed, and nobody has taken an update since. Traffic lists
    // every request but the key polls that found no key (100 a second).
    void changed();

private:
    static bool exists(int terminal) { return terminal >= 0 && terminal < Count; }
    qint16 applyLocked(const SimProtocol::Message &request, TrafficEntry &entry);
    static void describeConfiguration(QByteArrayView payload, TrafficEntry &entry);
    // Called with the lock held; true when the window must be told.
    bool noteLocked();

    mutable QMutex m_mutex;
    std::array<TerminalDisplay, Count> m_displays;
    std::array<KeyQueue, Count> m_keys;
    std::deque<TrafficEntry> m_traffic;
    Update m_update;
    bool m_told = false;
};
