/*
 * Plays interleaved 16-bit stereo through waveOut, copying the caller's frames into four blocks
 * that are refilled in turn. open() sets up the device and an event; play() finds a block the
 * device has marked done, or sleeps on that event, then fills and queues it. The WHDR_DONE flag in
 * a block's header is what tells whether it is free. play() uses m_device unchecked, so a
 * successful open() must come first.
 */
#include "voz/audiooutput.h"

#include <windows.h>

#include <mmsystem.h>

#include <array>
#include <vector>

namespace {

// Four blocks of up to a twentieth of a second each in the device's hands.
constexpr int Blocks = 4;
// At 22050 frames a second, 1102 frames last just under 50 ms, so four blocks hold about 0.2 s.
constexpr qsizetype BlockFrames = 1102;

} // namespace

struct AudioOutput::Device
{
    HWAVEOUT wave = nullptr;
    HANDLE done = nullptr; // set by the device each time a block is played
    // The device reads headers and samples while a block is queued, so neither may move or be
    // freed until it is done.
    std::array<WAVEHDR, Blocks> headers{};
    std::array<std::vector<qint16>, Blocks> samples;
};

namespace {

QString waveError(MMRESULT result)
{
    std::array<wchar_t, MAXERRORLENGTH> text{};
    waveOutGetErrorTextW(result, text.data(), static_cast<UINT>(text.size()));
    return QString::fromWCharArray(text.data());
}

// The device whose name holds `name`; the system's default without one.
UINT deviceNamed(const QString &name)
{
    if (name.isEmpty())
        return WAVE_MAPPER;
    const UINT count = waveOutGetNumDevs();
    // Part of a name is enough, in either case, and the first match wins.
    for (UINT id = 0; id < count; ++id) {
        WAVEOUTCAPSW caps{};
        if (waveOutGetDevCapsW(id, &caps, sizeof caps) == MMSYSERR_NOERROR
            && QString::fromWCharArray(caps.szPname).contains(name, Qt::CaseInsensitive))
            return id;
    }
    // Means not found; -1 is taken, being WAVE_MAPPER.
    return UINT(-2);
}

} // namespace

AudioOutput::AudioOutput(QString device) : m_name(std::move(device))
{ }

AudioOutput::~AudioOutput()
{
    close();
}

QString AudioOutput::shownName() const
{
    return m_name.isEmpty() ? QStringLiteral("a saída padrão") : m_name;
}

QString AudioOutput::open(int rate)
{
    close();
    const UINT id = deviceNamed(m_name);
    if (id == UINT(-2))
        return tr("não há saída de som chamada %1").arg(m_name);
    auto device = std::make_unique<Device>();
    // Auto-reset: one wait uses up the signal.
    device->done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = Channels;
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = Channels * 2;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    if (const MMRESULT result = waveOutOpen(&device->wave, id, &format, reinterpret_cast<DWORD_PTR>(device->done), 0,
                                            CALLBACK_EVENT);
        result != MMSYSERR_NOERROR) {
        CloseHandle(device->done);
        return tr("a saída de som %1 não abriu: %2").arg(shownName(), waveError(result));
    }
    // Marked done so that the first play() finds all four free.
    for (WAVEHDR &header : device->headers)
        header.dwFlags = WHDR_DONE;
    m_device = std::move(device);
    return {};
}

bool AudioOutput::isOpen() const
{
    return m_device != nullptr;
}

QString AudioOutput::play(const qint16 *frames, qsizetype frameCount)
{
    while (frameCount > 0) {
        int free = -1;
        for (int i = 0; i < Blocks && free < 0; ++i) {
            if (m_device->headers[i].dwFlags & WHDR_DONE)
                free = i;
        }
        if (free < 0) {
            // The event only says that something happened, perhaps before this wait, so the loop
            // looks at the flags again. Two seconds without a signal count as a stopped device.
            if (WaitForSingleObject(m_device->done, 2000) == WAIT_TIMEOUT)
                return tr("a saída de som %1 parou de tocar").arg(shownName());
            continue;
        }
        WAVEHDR &header = m_device->headers[free];
        // Must precede the refill: assign() may move the samples the prepared header points to.
        if (header.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(m_device->wave, &header, sizeof header);
        // 2500 frames go out as blocks of 1102, 1102 and 296.
        const qsizetype taken = std::min(frameCount, BlockFrames);
        std::vector<qint16> &block = m_device->samples[free];
        block.assign(frames, frames + taken * Channels);
        // Clears WHDR_DONE too, so the block counts as taken until the device has played it.
        header = WAVEHDR{};
        header.lpData = reinterpret_cast<LPSTR>(block.data());
        header.dwBufferLength = static_cast<DWORD>(block.size() * sizeof(qint16));
        waveOutPrepareHeader(m_device->wave, &header, sizeof header);
        if (const MMRESULT result = waveOutWrite(m_device->wave, &header, sizeof header); result != MMSYSERR_NOERROR)
            return tr("a saída de som %1 parou: %2").arg(shownName(), waveError(result));
        frames += taken * Channels;
        frameCount -= taken;
    }
    return {};
}

void AudioOutput::finish()
{
    // The device plays every block it was given, whatever comes next.
}

void AudioOutput::close()
{
    if (!m_device)
        return;
    // Drops what is still queued and hands the blocks back; without it they could be neither
    // unprepared nor freed, and waveOutClose would refuse.
    waveOutReset(m_device->wave);
    for (WAVEHDR &header : m_device->headers) {
        if (header.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(m_device->wave, &header, sizeof header);
    }
    waveOutClose(m_device->wave);
    CloseHandle(m_device->done);
    m_device.reset();
}
