#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <string>

// The bridge program (lumicador-ponte, beside this program) running for one
// driver library. It ends with this object, or with this program however it ends.
// Platform code: bridgeprocess_unix.cpp (no bridge), bridgeprocess_win.cpp.
class BridgeProcess
{
public:
    BridgeProcess() = default;
    BridgeProcess(const BridgeProcess &) = delete;
    BridgeProcess &operator=(const BridgeProcess &) = delete;
    ~BridgeProcess();

    // Starts the bridge for the library at `driverPath` and waits until it has
    // loaded it and made its channel; on failure, `error` says why.
    bool start(const QString &driverPath, QString &error);
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // How an ended bridge ended, for the log: its exit code, or that it crashed
    // (with the code the system gave, as 0xC0000005 for an access violation).
    QString howItEnded() const;
    // The channel the bridge serves, for DriverLink, and the bridge's process:
    // the only one whose channel is taken.
    std::string channel() const { return m_channel; }
    qint64 processId() const { return m_process.processId(); }
    // "lumicador-ponte.exe", for messages.
    static QString programName();

private:
    QProcess m_process;
    std::string m_channel;
    std::shared_ptr<void> m_job; // what ends the bridge when this program ends
};
