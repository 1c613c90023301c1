// The number reader on any text, read as the port box (hexadecimal) and as the
// timeout box (decimal). Whatever it reads either rounds into 16 bits or is
// refused; nothing else may happen.

#include "base/numberreader.h"

#include <QString>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const QString &read : {text, QStringLiteral("&H") + text}) {
        const double value = readNumber(read);
        if (std::isnan(value))
            __builtin_trap();
        const std::optional<qint16> rounded = roundToInt16(value);
        if (rounded && std::fabs(*rounded - value) > 0.5)
            __builtin_trap();
    }
    return 0;
}
