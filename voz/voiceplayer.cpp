/*
 * Mixes the queued speech of the terminals on one sound output and plays it from a thread of its
 * own. queue() and cut() change the queues under the mutex; run() sleeps until there are samples,
 * takes one short period at a time and plays it with the mutex released, so callers do not wait
 * for the device. If the output fails, it is closed and opened again on a later round.
 */
#include "voz/voiceplayer.h"

#include "voz/audiooutput.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// A fiftieth of a second of frames at a time.
qsizetype periodFrames(int rate)
{
    // At 22 050 frames a second this is 441 frames; the floor of 64 applies to rates below 3200.
    // Short periods let a cut take effect quickly.
    return std::max(rate / 50, 64);
}

} // namespace

VoicePlayer::VoicePlayer(const QString &device, QList<Route> routes, int rate)
    : m_device(device),
      m_deviceName(AudioOutput(device).shownName()),
      m_routes(std::move(routes)),
      m_rate(rate)
{
    // Started in the body, when every member run() reads has been initialised.
    m_thread = std::thread([this] { run(); });
}

VoicePlayer::~VoicePlayer()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so the thread cannot miss the wake-up between testing the flag and
        // going to sleep.
        m_leaving = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void VoicePlayer::queue(int terminal, const QByteArray &samples)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queued[terminal] += samples;
    }
    m_wake.notify_all();
}

void VoicePlayer::cut(int terminal)
{
    const std::lock_guard lock(m_mutex);
    m_queued[terminal].clear();
    // The next samples then count as a new beginning and are signalled by firstSamplePlayed again.
    m_started[terminal] = false;
}

// Until something is queued for a terminal this output carries, or the
// player is leaving.
bool VoicePlayer::waitForSamples(std::unique_lock<std::mutex> &lock)
{
    m_wake.wait(lock, [this] {
        return m_leaving || std::any_of(m_routes.cbegin(), m_routes.cend(), [this](const Route &route) {
                   return !m_queued[route.terminal].isEmpty();
               });
    });
    return !m_leaving;
}

// Called with the mutex held.
bool VoicePlayer::nothingQueued() const
{
    return std::all_of(m_routes.cbegin(), m_routes.cend(),
                       [this](const Route &route) { return m_queued[route.terminal].isEmpty(); });
}

// The next period of every terminal's speech on its channels, at its volume:
// how many frames hold sound. Called with the mutex held.
qsizetype VoicePlayer::mixInto(std::vector<qint16> &frames)
{
    const qsizetype period = periodFrames(m_rate);
    // Starts from silence, so a channel without a route, or past the end of a shorter speech,
    // stays at zero.
    frames.assign(static_cast<size_t>(period * AudioOutput::Channels), 0);
    qsizetype used = 0;
    for (const Route &route : m_routes) {
        QByteArray &queued = m_queued[route.terminal];
        const qsizetype count = std::min(period, queued.size() / qsizetype(sizeof(qint16)));
        for (qsizetype i = 0; i < count; ++i) {
            qint16 sample;
            // Copied by bytes, as a byte array does not promise the alignment of a 16-bit value.
            std::memcpy(&sample, queued.constData() + i * sizeof(qint16), sizeof sample);
            const int scaled = sample * route.volume / 100;
            for (int channel = 0; channel < AudioOutput::Channels; ++channel) {
                if (route.channels & (1 << channel)) {
                    qint16 &out = frames[size_t(i * AudioOutput::Channels + channel)];
                    // Routes may share a channel, so samples are added and held within 16 bits: 30
                    // 000 plus 10 000 becomes 32 767 instead of wrapping round to a negative
                    // value.
                    out = static_cast<qint16>(std::clamp(out + scaled, -32768, 32767));
                }
            }
        }
        queued.remove(0, count * qsizetype(sizeof(qint16)));
        // The longest speech sets the length, so the last period is played without padding.
        used = std::max(used, count);
    }
    return used;
}

void VoicePlayer::run()
{
    AudioOutput output(m_device);
    QString problem;
    std::vector<qint16> frames;
    std::unique_lock lock(m_mutex);
    while (waitForSamples(lock)) {
        if (!output.isOpen()) {
            if (const QString opened = output.open(m_rate); !opened.isEmpty()) {
                // Speech is dropped rather than played late. The same problem is signalled once,
                // not at every retry, and the wait that follows ends early only when the player is
                // leaving.
                for (QByteArray &queued : m_queued)
                    queued.clear();
                if (opened != problem)
                    emit failed(problem = opened);
                m_wake.wait_for(lock, std::chrono::milliseconds(RetryMs), [this] { return m_leaving; });
                continue;
            }
            if (!problem.isEmpty())
                emit failed(problem = QString());
        }
        std::array<bool, Terminals> starting{};
        for (const Route &route : m_routes) {
            // Noted before mixInto empties the queue, but signalled only after play() has
            // succeeded.
            starting[route.terminal] = !m_started[route.terminal] && !m_queued[route.terminal].isEmpty();
            m_started[route.terminal] = m_started[route.terminal] || starting[route.terminal];
        }
        const qsizetype used = mixInto(frames);
        // From here to the next lock the queues may change, which is why they are examined afresh
        // after playing.
        lock.unlock();
        const QString played = output.play(frames.data(), used);
        for (int terminal = 0; terminal < Terminals; ++terminal) {
            if (starting[terminal] && played.isEmpty())
                emit firstSamplePlayed(terminal);
        }
        lock.lock();
        if (!played.isEmpty()) {
            output.close();
            emit failed(problem = played);
        } else if (nothingQueued()) {
            lock.unlock();
            // Also called without the mutex, so new speech can be queued meanwhile.
            output.finish();
            lock.lock();
        }
        for (const Route &route : m_routes) {
            // An emptied queue ends the speech; whatever is queued next is a new start.
            if (m_queued[route.terminal].isEmpty())
                m_started[route.terminal] = false;
        }
    }
}
