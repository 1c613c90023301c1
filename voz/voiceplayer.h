#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

// One sound output and the terminals heard on it, each on its own channels
// at its own volume: the speech of each terminal is queued as it is made and
// played, mixed, on a thread of the player's own, so nothing else waits for
// the sound device. An output that fails (a USB adapter pulled) is tried
// again every few seconds; what was queued meanwhile is dropped.
class VoicePlayer : public QObject
{
    Q_OBJECT

public:
    static constexpr int Terminals = 2;
    static constexpr int RetryMs = 5000;
    enum Channel { Left = 1, Right = 2, Both = 3 };
    struct Route
    {
        int terminal;
        int channels; // Channel bits
        int volume;   // 0 to 100
    };

    VoicePlayer(const QString &device, QList<Route> routes, int rate);
    ~VoicePlayer() override;

    // Mono 16-bit samples of `terminal`'s speech, played after those queued.
    void queue(int terminal, const QByteArray &samples);
    // What `terminal` was still to say is dropped.
    void cut(int terminal);
    const QList<Route> &routes() const { return m_routes; }
    QString deviceName() const { return m_deviceName; }

signals:
    // Emitted from the player's thread.
    void firstSamplePlayed(int terminal);
    void failed(const QString &problem); // empty: the output plays again

private:
    void run();
    bool waitForSamples(std::unique_lock<std::mutex> &lock);
    qsizetype mixInto(std::vector<qint16> &frames);
    bool nothingQueued() const;

    const QString m_device;
    QString m_deviceName;
    const QList<Route> m_routes;
    const int m_rate;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::array<QByteArray, Terminals> m_queued; // guarded by m_mutex
    std::array<bool, Terminals> m_started{};    // guarded by m_mutex: the first sample of what was queued played
    bool m_leaving = false;                     // guarded by m_mutex
    std::thread m_thread;
};
