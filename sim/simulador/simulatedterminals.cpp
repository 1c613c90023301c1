/*
 * Applies the driver's requests to the displays and key queues and records them as traffic for the
 * window. A request enters through apply, where applyLocked does the work and fills the entry, and
 * apply then marks what changed in m_update. pressKeys fills the queues that key polls empty.
 * After one changed signal, takeUpdate must run before another is sent.
 */
#include "simulatedterminals.h"

#include "base/windows1252.h"

#include <QtEndian>

using SimProtocol::Kind;

QString readableBytes(QByteArrayView bytes)
{
    // Characters are picked by byte index below, so this conversion must give one UTF-16 unit per
    // byte.
    const QString characters = fromWindows1252(bytes);
    QString readable;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20 || byte == 0x7F)
            readable += QStringLiteral("⟨%1⟩").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        else
            readable += characters[i];
    }
    return readable;
}

qint16 SimulatedTerminals::apply(const SimProtocol::Message &request)
{
    TrafficEntry entry{{}, request.terminal, {}, {}, {}};
    qint16 result = 0;
    bool tell = false;
    {
        QMutexLocker locker(&m_mutex);
        result = applyLocked(request, entry);
        // An empty command is how applyLocked reports that nothing happened, which also covers
        // requests for a terminal that does not exist.
        if (entry.command.isEmpty())
            return result; // a key poll that found no key changes nothing
        // A configuration request has terminal -1 by now, which must not index the arrays.
        if (entry.terminal >= 0) {
            auto &changedTerminals = request.kind == Kind::KeyPoll ? m_update.keys : m_update.displays;
            changedTerminals[entry.terminal] = true;
        }
        entry.time = QTime::currentTime();
        entry.frame = SimProtocol::encode(request);
        m_traffic.push_back(std::move(entry));
        // With 500 entries waiting, the next one pushes out the oldest and discarded goes up by
        // one.
        if (m_traffic.size() > MaxPendingTraffic) {
            m_traffic.pop_front();
            ++m_update.discarded;
        }
        tell = noteLocked();
    }
    // Emitted after the lock is released: a slot run directly that calls takeUpdate would
    // otherwise deadlock, as the mutex is not recursive.
    if (tell)
        emit changed();
    return result;
}

bool SimulatedTerminals::noteLocked()
{
    const bool tell = !m_told;
    m_told = true;
    return tell;
}

SimulatedTerminals::Update SimulatedTerminals::takeUpdate()
{
    QMutexLocker locker(&m_mutex);
    // Taking the flags and traffic and resetting m_told under one lock means a change falls either
    // in this update or after it, when it signals anew.
    Update update = std::exchange(m_update, {});
    update.traffic.assign(std::make_move_iterator(m_traffic.begin()), std::make_move_iterator(m_traffic.end()));
    m_traffic.clear();
    m_told = false;
    return update;
}

// Fills in the traffic entry for what changed anything or delivered a key.
qint16 SimulatedTerminals::applyLocked(const SimProtocol::Message &request, TrafficEntry &entry)
{
    const int t = request.terminal;
    // Handled before the terminal check because it concerns the whole port.
    if (request.kind == Kind::Config) {
        describeConfiguration(request.payload, entry);
        return 0;
    }
    if (!exists(t))
        return 0;
    switch (request.kind) {
    case Kind::Display:
        m_displays[t].write(request.payload);
        entry.command = tr("Texto");
        entry.payload = QLatin1Char('"') + readableBytes(request.payload) + QLatin1Char('"');
        return 0;
    case Kind::Clear:
        m_displays[t].clear();
        entry.command = tr("Limpa");
        return 0;
    case Kind::PosCur: {
        // Through quint8, since char may be signed: byte 0xC8 must give 200, not -56.
        const int line = static_cast<quint8>(request.payload[0]);
        const int column = static_cast<quint8>(request.payload[1]);
        m_displays[t].moveCursor(line, column);
        entry.command = tr("Cursor");
        entry.payload = tr("linha %1, coluna %2").arg(line).arg(column);
        return 0;
    }
    case Kind::KeyPoll: {
        // The key leaves the queue here, so one poll gets it; 0 means none was waiting and leaves
        // the entry empty.
        const quint8 key = m_keys[t].pop();
        if (key != 0) {
            entry.command = tr("Tecla");
            entry.payload = readableBytes(QByteArrayView(reinterpret_cast<const char *>(&key), 1))
                            + QStringLiteral(" (%1)").arg(key);
        }
        return key;
    }
    case Kind::Config:
    case Kind::Answer:
        return 0;
    }
    return 0;
}

void SimulatedTerminals::describeConfiguration(QByteArrayView payload, TrafficEntry &entry)
{
    // Bytes 78 03 F4 01 read as port 378 in hexadecimal and timeout 500.
    entry.terminal = -1;
    entry.command = QStringLiteral("ConfigLpt");
    entry.payload = tr("porta %1, timeout %2")
                        .arg(QString::number(qFromLittleEndian<quint16>(payload.data()), 16).toUpper())
                        .arg(qFromLittleEndian<qint16>(payload.data() + 2));
}

bool SimulatedTerminals::pressKeys(int terminal, QByteArrayView codes)
{
    if (!exists(terminal))
        return false;
    bool accepted = false;
    bool tell = false;
    {
        QMutexLocker locker(&m_mutex);
        accepted = m_keys[terminal].push(codes);
        // Marked even when the queue refuses the keys, so the panel is refreshed either way.
        m_update.keys[terminal] = true;
        tell = noteLocked();
    }
    if (tell)
        emit changed();
    return accepted;
}

TerminalDisplay SimulatedTerminals::display(int terminal) const
{
    QMutexLocker locker(&m_mutex);
    return exists(terminal) ? m_displays[terminal] : TerminalDisplay();
}

int SimulatedTerminals::queuedKeys(int terminal) const
{
    QMutexLocker locker(&m_mutex);
    return exists(terminal) ? m_keys[terminal].size() : 0;
}
