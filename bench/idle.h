#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// Idle service measured beside true floors, in windows that alternate between
// the program and its floor, each a fresh child process:
//   - the program with a driver that does nothing, against a program with the
//     same window that only restarts a 10 ms timer;
//   - the program with the stand-in driver, against a plain program making the
//     same two blocking round trips every 10 ms;
//   - the simulator answering it, against a plain echo server answering those.
struct Spread
{
    double median = 0, low = 0, high = 0;
    static Spread of(QList<double> values);
};

struct IdleFigures
{
    Spread programNull, timerFloor;            // CPU ms per second
    Spread programStandIn, roundTripFloor;     // CPU ms per second
    Spread simulator, echoServer;              // CPU ms per second
    Spread passMedianUs, passP90Us, passP99Us; // in service, against the simulator process
    Spread passesPerSecond;
    Spread gapMedianMs, gapP99Ms, gapMaxMs;
    Spread peakKb, anonKb; // the program in service
    QString error;
};

IdleFigures measureIdle(const QString &binaries, const QString &nullDriver, const QString &runtimeDir, int windows,
                        int seconds);

// Runs a child program and collects the figures it prints, "name value...",
// showing each line to `onLine` as it comes.
QHash<QString, QList<double>> runChild(const QString &program, const QStringList &arguments,
                                       const std::function<void(const QByteArray &)> &onLine = {});
