#pragma once

#include "link/driverplaces.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

// The tests' view of the recording driver that the program loads from beside the
// test executable: the same library file, so the same records.
class Recorder
{
public:
    static QString besideTests(const QString &fileName = driverFileName())
    {
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    }

    // The call that hands the driver a display frame for `terminal` with these
    // payload bytes, as the recorder writes it down.
    static QString displayCall(int terminal, QByteArrayView payload)
    {
        QString call = QStringLiteral("Dll_Acesso(FE 30 3%1 44").arg(terminal);
        for (const char byte : payload)
            call += QStringLiteral(" %1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
        return call + u')';
    }

    // The payload bytes of every display frame sent to a terminal, in order.
    static QByteArray displayed(const QStringList &calls, int terminal)
    {
        const QString prefix = QStringLiteral("Dll_Acesso(FE 30 3%1 44").arg(terminal);
        QByteArray bytes;
        for (const QString &call : calls) {
            if (call.startsWith(prefix))
                bytes += QByteArray::fromHex(call.mid(prefix.size()).chopped(1).remove(u' ').toLatin1());
        }
        return bytes;
    }

    explicit Recorder(const QString &path = besideTests()) : m_library(path)
    {
        if (!m_library.load())
            qFatal("recording driver: %s", qPrintable(m_library.errorString()));
        m_reset = resolve<void (*)()>("Rec_Reset");
        m_clearCalls = resolve<void (*)()>("Rec_ClearCalls");
        m_count = resolve<int (*)()>("Rec_Count");
        m_call = resolve<const char *(*)(int)>("Rec_Call");
        m_queueKey = resolve<void (*)(int)>("Rec_QueueKey");
        m_overwrite = resolve<void (*)(const char *)>("Rec_OverwriteNextFrame");
        reset();
    }

    void reset() { m_reset(); }
    void queueKey(int code) { m_queueKey(code); }
    void queueKeys(const QByteArray &codes)
    {
        for (const char code : codes)
            queueKey(static_cast<unsigned char>(code));
    }
    void overwriteNextFrame(const char *bytes) { m_overwrite(bytes); }

    QStringList calls() const
    {
        QStringList all;
        for (int i = 0; i < m_count(); ++i)
            all << QString::fromLatin1(m_call(i));
        return all;
    }
    // Takes the calls recorded so far.
    QStringList take()
    {
        const QStringList all = calls();
        m_clearCalls();
        return all;
    }

private:
    template <typename Fn>
    Fn resolve(const char *name)
    {
        auto fn = reinterpret_cast<Fn>(m_library.resolve(name));
        if (!fn)
            qFatal("recording driver lacks %s", name);
        return fn;
    }

    QLibrary m_library;
    void (*m_reset)() = nullptr;
    void (*m_clearCalls)() = nullptr;
    int (*m_count)() = nullptr;
    const char *(*m_call)(int) = nullptr;
    void (*m_queueKey)(int) = nullptr;
    void (*m_overwrite)(const char *) = nullptr;
};
