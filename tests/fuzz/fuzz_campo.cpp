// The masked field on any key sequence over any of several masks, through the
// program's own binding and the recording driver. The first byte picks the
// mask; each following pair of bytes is one key code (16 bits, so codes
// outside a byte come too).

#include "harness/startedwindow.h"

#include <QApplication>

#include <cstdint>

namespace {

const QStringList masks{QStringLiteral("99999999999999"), QStringLiteral("99/99/9999"),
                        QStringLiteral("9999.99"), QStringLiteral("XXAA**"), QString(QChar(3)),
                        QStringLiteral("A/X.9"), QStringLiteral("/9"), QStringLiteral("99."),
                        QStringLiteral("9.9.9"), QStringLiteral("X")};

StartedWindow &harness()
{
    static int argc = 1;
    static char name[] = "fuzz_campo";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static StartedWindow instance(QStringLiteral(RECORDING_DRIVER));
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    StartedWindow &h = harness();
    FrmLumicador &w = h.window;
    const qint16 t = data[0] & 1;
    w.Terminal = t;
    w.Editando[t] = 0;
    w.Gget(masks[(data[0] >> 1) % masks.size()]);
    const int length = static_cast<int>(w.Mascara[t].size());

    for (size_t at = 1; at + 1 < size; at += 2) {
        h.recorder.queueKey(static_cast<int16_t>(data[at] | (data[at + 1] << 8)));
        const qint16 result = w.Gtrtecla();
        if (w.Posicao[t] < 1 || w.Posicao[t] > length + 1 || w.Editando[t] != (result == 1 ? 0 : 1))
            __builtin_trap();
        if (result == 1)
            w.Gget(w.Mascara[t]);
        h.recorder.reset();
    }
    if (w.Editando[2] != 0 || !w.Entrada[2].isEmpty())
        __builtin_trap();
    return 0;
}
