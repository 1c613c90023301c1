// Reads 16-bit stereo sound from its standard input as a sound device hands
// it on (ALSA's file plugin piping what it plays to it), and prints when each
// sound began: microseconds since 1970 at which the first block louder than
// silence came after at least QuietMs without one. For the voice's delay
// under Wine (wine_voice.sh), against the recording driver's clock.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

constexpr long long quietUs = 300 * 1000;
constexpr int loudSample = 200; // above the engine's and the resampler's own noise

long long nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main()
{
    unsigned char block[8192];
    long long lastLoudUs = -quietUs - 1;
    bool oddByte = false; // a sample cut by the last read: its second byte starts this one
    for (ssize_t got; (got = read(STDIN_FILENO, block, sizeof block)) > 0;) {
        const long long at = nowUs();
        bool loud = false;
        for (ssize_t i = oddByte ? 1 : 0; i + 1 < got; i += 2) {
            const int sample = static_cast<std::int16_t>(block[i] | block[i + 1] << 8);
            loud = loud || std::abs(sample) > loudSample;
        }
        oddByte = (got - (oddByte ? 1 : 0)) % 2 == 1;
        if (loud && at - lastLoudUs > quietUs) {
            std::printf("%lld\n", at);
            std::fflush(stdout);
        }
        if (loud)
            lastLoudUs = at;
    }
    return 0;
}
