#pragma once

#include <QCoreApplication>
#include <QString>

#include <memory>

// One sound output, stereo, 16-bit: ALSA on Linux (which reaches PipeWire and
// PulseAudio through their ALSA plugins), the Windows audio API (waveOut) on
// Windows. Used by one thread at a time.
class AudioOutput
{
    Q_DECLARE_TR_FUNCTIONS(AudioOutput)

public:
    static constexpr int Channels = 2;

    // `device` as the system names it; empty: the default output.
    explicit AudioOutput(QString device);
    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    // Opens the device at `rate` frames a second; why it cannot, or empty.
    QString open(int rate);
    bool isOpen() const;
    // Plays interleaved left/right frames, waiting while the device's buffer
    // is full; why the device stopped taking them (pulled out), or empty.
    QString play(const qint16 *frames, qsizetype frameCount);
    // Waits until what was given has been played, for a pause in the speech:
    // nothing of it stays in the device's buffer until the next.
    void finish();
    void close();
    // The device as messages name it.
    QString shownName() const;

private:
    struct Device;
    QString m_name;
    std::unique_ptr<Device> m_device;
};
