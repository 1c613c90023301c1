#pragma once

#include "app/frmlumicador.h"
#include "recorder.h"

#include <QRegularExpression>

// A control window whose service has been started once, so the driver is
// loaded; its timers are left to the test, which calls the handlers itself.
struct StartedWindow
{
    StartedWindow()
    {
        window.BtIniciar_Click();
        if (window.BtIniciar.text() != QLatin1String("Termina"))
            qFatal("the service did not start (is another window still serving the port?)");
        window.TParalela.stop();
        window.TMensagem.stop();
        recorder.reset();
    }

    // The bytes of every display frame sent to a terminal, in order.
    static QByteArray displayed(const QStringList &calls, int terminal)
    {
        const QString prefix = QStringLiteral("Dll_Acesso(FE 30 3%1 44").arg(terminal);
        QByteArray bytes;
        for (const QString &call : calls) {
            if (!call.startsWith(prefix))
                continue;
            const QString hex = call.mid(prefix.size()).chopped(1).remove(u' ');
            bytes += QByteArray::fromHex(hex.toLatin1());
        }
        return bytes;
    }

    Recorder recorder;
    FrmLumicador window;
};
