#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

// Keeps a store's local copy of a server's catalogue current, on a thread of
// its own: looks at the server's version at once and then every interval,
// and copies the catalogue again when it changed. Ends at once when destroyed,
// whatever the server does.
class CopyKeeper : public QObject
{
    Q_OBJECT

public:
    static constexpr int CheckIntervalMs = 60 * 1000;

    // A `store`'s copy holds its own prices (see LocalCopy).
    CopyKeeper(const QString &server, const QString &file, int intervalMs = CheckIntervalMs, const QString &store = {});
    ~CopyKeeper() override;

    QString file() const { return m_file; }

signals:
    // After each look: empty when the copy is current, otherwise why not.
    void refreshed(const QString &problem);

private:
    QString m_file;
    std::atomic<bool> m_leaving = false;
    std::unique_ptr<QThread> m_thread;
};
