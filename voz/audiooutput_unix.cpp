#include "voz/audiooutput.h"

#include <alsa/asoundlib.h>

#include <csignal>
#include <pthread.h>

struct AudioOutput::Device
{
    snd_pcm_t *pcm = nullptr;
};

namespace {

// Up to a tenth of a second buffered: what is said stops soon after a cut.
constexpr unsigned LatencyMicroseconds = 100'000;

QString alsaError(int error)
{
    return QString::fromLocal8Bit(snd_strerror(error));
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
    return m_name.isEmpty() ? QStringLiteral("default") : m_name;
}

QString AudioOutput::open(int rate)
{
    close();
    // An output that is a pipe (ALSA's file plugin) whose reader went away
    // fails its writes; it never ends the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    auto device = std::make_unique<Device>();
    const QByteArray name = shownName().toLocal8Bit();
    if (const int error = snd_pcm_open(&device->pcm, name.constData(), SND_PCM_STREAM_PLAYBACK, 0); error < 0)
        return tr("a saída de som %1 não abriu: %2").arg(shownName(), alsaError(error));
    if (const int error = snd_pcm_set_params(device->pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                             Channels, static_cast<unsigned>(rate), 1, LatencyMicroseconds);
        error < 0) {
        snd_pcm_close(device->pcm);
        return tr("a saída de som %1 não toca som estéreo de 16 bits: %2").arg(shownName(), alsaError(error));
    }
    m_device = std::move(device);
    return {};
}

bool AudioOutput::isOpen() const
{
    return m_device != nullptr;
}

// After a pause the device has run dry (an underrun): it is prepared again
// and the frames go on.
QString AudioOutput::play(const qint16 *frames, qsizetype frameCount)
{
    while (frameCount > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(m_device->pcm, frames, static_cast<snd_pcm_uframes_t>(frameCount));
        if (written < 0)
            written = snd_pcm_recover(m_device->pcm, static_cast<int>(written), 1);
        if (written < 0)
            return tr("a saída de som %1 parou: %2").arg(shownName(), alsaError(static_cast<int>(written)));
        frames += written * Channels;
        frameCount -= written;
    }
    return {};
}

// ALSA's file plugin writes out what it holds only when more comes or it is
// closed, and its drain gives up the program when its file or pipe failed:
// it is not drained.
void AudioOutput::finish()
{
    if (snd_pcm_type(m_device->pcm) == SND_PCM_TYPE_FILE)
        return;
    snd_pcm_drain(m_device->pcm);
    snd_pcm_prepare(m_device->pcm);
}

void AudioOutput::close()
{
    if (!m_device)
        return;
    snd_pcm_drop(m_device->pcm);
    snd_pcm_close(m_device->pcm);
    m_device.reset();
}
