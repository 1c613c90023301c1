#pragma once

#include "app/frmlumicador.h"
#include "harness/recorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

// Starts a window's service, so its driver is loaded, and turns its timers off:
// the caller runs the passes and ticks itself. A catalogue on a server is
// checked in the background: its answer is waited for.
// A start refused ends the test with the window's own reason.
inline void startStill(FrmLumicador &window)
{
    QString refused;
    const QMetaObject::Connection watch =
        QObject::connect(&window, &FrmLumicador::inicioRecusado, [&refused](const QString &why) { refused = why; });
    window.BtIniciar_Click();
    for (QDeadlineTimer deadline(5000); !window.BtIniciar.isEnabled() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QObject::disconnect(watch);
    if (window.BtIniciar.text() != QLatin1String("Termina"))
        qFatal("the service did not start: %s", refused.isEmpty() ? "no reason given" : qPrintable(refused));
    window.TParalela.stop();
    window.TMensagem.stop();
}

// A control window started once on the recording driver, with the recorder's
// view of the same library, and with a product catalogue when one is named.
struct StartedWindow
{
    explicit StartedWindow(const QString &driver = Recorder::besideTests(), const QString &catalog = {},
                           const QString &cardName = DefaultCardName)
        : recorder(driver), window({driver})
    {
        if (!catalog.isEmpty())
            window.usaCatalogo(catalog, ScaleLabelLayout::standard(), {}, PriceLookups::CopyMaxAgeDays, {}, cardName);
        startStill(window);
        recorder.reset();
    }

    Recorder recorder;
    FrmLumicador window;
};
