// A simulator without a window, for the fault runs: serves the port given on its
// command line (with an optional delay before every answer, in milliseconds),
// reports "problem <text>" when the port stops or starts being served again, and
// takes commands on its standard input.
//   feed <terminal> <keys>   presses the keys as fast as the queue accepts them,
//                            then prints "fed"
//   line <terminal> <index>  prints that display line

#include "sim/simulador/simulatorserver.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

void reply(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Presses one key after the other, retrying a key the full queue refused.
void feed(SimulatedTerminals &terminals, int terminal, QByteArray keys)
{
    auto *timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [&terminals, terminal, keys, timer, next = 0]() mutable {
        while (next < keys.size() && terminals.pressKey(terminal, static_cast<quint8>(keys[next])))
            ++next;
        if (next == keys.size()) {
            timer->deleteLater();
            reply(QStringLiteral("fed"));
        }
    });
    timer->start();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const quint16 port = static_cast<quint16>(app.arguments().value(1).toUInt(nullptr, 16));
    SimulatedTerminals terminals;
    SimulatorServer server(terminals);
    server.listener()->setAnswerDelay(app.arguments().value(2).toInt());
    QObject::connect(server.listener(), &PortListener::problemChanged, &app,
                     [](const QString &problem) { reply(QStringLiteral("problem ") + problem); });
    if (const QString error = server.start(port); !error.isEmpty()) {
        reply(QStringLiteral("error ") + error);
        return 1;
    }
    reply(QStringLiteral("ready"));

    std::thread input([&terminals] {
        for (std::string line; std::getline(std::cin, line);) {
            const QStringList words = QString::fromStdString(line).split(u' ');
            QMetaObject::invokeMethod(qApp, [&terminals, words] {
                if (words.value(0) == u"feed")
                    feed(terminals, words.value(1).toInt(), words.value(2).toLatin1());
                else if (words.value(0) == u"line")
                    reply(terminals.display(words.value(1).toInt()).line(words.value(2).toInt()));
            });
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit);
    });
    const int status = app.exec();
    input.join();
    return status;
}
