#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include <cstdlib>
#include <cstring>

// Sound devices of a test's own: ALSA's file plugin writes what each device
// plays to a file, on ALSA's null device (as fast as it comes) or through a
// pipe to a reader that takes it at a sound card's rate ("paced").
//   default  -> FOLDER/shared.raw        own0, own1 -> FOLDER/own0.raw, own1.raw
//   paced    -> FOLDER/paced.raw, in real time
// The files hold interleaved 16-bit stereo frames at the voice's rate.
namespace TestSound {

constexpr int Rate = 22050;
constexpr int Loud = 200; // a sample above this is speech, not silence

// Makes the devices and points ALSA at them (ALSA_CONFIG_PATH), before any opens.
inline bool useDevicesIn(const QString &folder)
{
    QFile pacer(folder + QStringLiteral("/pacer.sh"));
    if (!pacer.open(QIODevice::WriteOnly))
        return false;
    pacer.write("#!/bin/sh\nwhile [ \"$(dd bs=8820 count=1 iflag=fullblock status=none | tee -a \"$1\" | wc -c)\" -gt 0 ]; "
                "do sleep 0.1; done\n");
    pacer.close();
    pacer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(folder + QStringLiteral("/asound.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    const auto device = [](const char *name, const QString &file) {
        return QStringLiteral("pcm.%1 { type file slave.pcm \"null\" file \"%2\" format \"raw\" }\n")
            .arg(QLatin1String(name), file)
            .toUtf8();
    };
    config.write(device("!default", folder + QStringLiteral("/shared.raw")));
    config.write(device("own0", folder + QStringLiteral("/own0.raw")));
    config.write(device("own1", folder + QStringLiteral("/own1.raw")));
    config.write(device("paced", QStringLiteral("|%1/pacer.sh %1/paced.raw").arg(folder)));
    config.close();
    qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + QFile::encodeName(config.fileName()));
    return true;
}

inline void clear(const QString &folder)
{
    for (const char *name : {"shared.raw", "own0.raw", "own1.raw", "paced.raw"})
        QFile::remove(folder + u'/' + QLatin1String(name));
}

struct Heard
{
    qsizetype left = 0;  // frames with sound on the left channel
    qsizetype right = 0; // and on the right
    qsizetype both = 0;  // with sound on both at once
    qsizetype frames = 0;

    static double seconds(qsizetype count) { return double(count) / Rate; }
};

inline Heard heardIn(const QString &file)
{
    QFile raw(file);
    Heard heard;
    if (!raw.open(QIODevice::ReadOnly))
        return heard;
    const QByteArray bytes = raw.readAll();
    heard.frames = bytes.size() / 4;
    for (qsizetype i = 0; i < heard.frames; ++i) {
        qint16 left, right;
        std::memcpy(&left, bytes.constData() + i * 4, 2);
        std::memcpy(&right, bytes.constData() + i * 4 + 2, 2);
        const bool l = std::abs(left) > Loud, r = std::abs(right) > Loud;
        heard.left += l;
        heard.right += r;
        heard.both += l && r;
    }
    return heard;
}

// Events served for `ms`, as a test's wait serves them.
inline void serveEventsFor(int ms)
{
    for (QDeadlineTimer deadline(ms); !deadline.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Once the file stops growing: everything said is written.
inline Heard heardWhenDone(const QString &file, int quietMs = 700)
{
    qint64 size = -1;
    for (int i = 0; i < 100; ++i) {
        serveEventsFor(quietMs);
        const qint64 now = QFileInfo(file).size();
        if (now == size && now > 0)
            break;
        size = now;
    }
    return heardIn(file);
}

} // namespace TestSound
