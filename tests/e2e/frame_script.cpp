// A fixed script run through the program's own service on the recording
// driver: the idle message rotation with a "ç", a 14-digit code typed with a
// backspace in it, and its answer. Every call and frame byte is compared with
// the file named, the same one on every platform.
//   frame_script EXPECTED

#include "harness/startedwindow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void pass(FrmLumicador &window)
{
    window.TParalela_Timer();
    window.TParalela.stop();
}

QStringList runScript()
{
    StartedWindow started;
    FrmLumicador &window = started.window;
    window.VMsg1.setText(QStringLiteral("Promoção"));
    pass(window); // opens both fields
    for (int tick = 0; tick < 4; ++tick) {
        window.TMensagem_Timer();
        pass(window);
    }
    for (const char key : QByteArray("1234567\b89012345")) {
        started.recorder.queueKey(static_cast<unsigned char>(key));
        pass(window);
    }
    for (int tick = 0; tick < 3; ++tick) {
        window.TMensagem_Timer();
        pass(window);
    }
    return started.recorder.take();
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir runtimeDir; // the port lock's, on the platforms that take it from there
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: frame_script ESPERADO\n");
        return 2;
    }
    const QString got = runScript().join(u'\n') + u'\n';
    QFile expected(QString::fromLocal8Bit(argv[1]));
    if (!expected.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s cannot be read\n", argv[1]);
        return 2;
    }
    const QString want = QString::fromLatin1(expected.readAll()).remove(u'\r');
    if (got == want)
        return 0;
    std::fprintf(stderr, "The calls differ from %s. Got:\n%s", argv[1], qPrintable(got));
    return 1;
}
