/*
 * Turns the window's signals into log entries, one entry for each signal. The handlers run in the
 * window's context, so they end with it, and they hold `log` by reference. Signals that carry
 * their facts are passed on as they come; for the others the handler reads the window when the
 * signal arrives.
 */
#include "servicelog.h"

#include "app/frmlumicador.h"
#include "registro/eventlog.h"
#include "registro/eventos.h"

void logServiceEvents(FrmLumicador &window, EventLog &log, const QString &store)
{
    // The fields are read at each start, so the entry holds the settings as they stand then.
    // `store` is captured by copy because the caller's string may be a temporary, gone before the
    // first start.
    QObject::connect(&window, &FrmLumicador::servicoIniciado, &window, [&window, &log, store] {
        log.write(Evento::servicoIniciado({window.VPorta.text(), window.VTimeout.text(), window.VMsg1.text(),
                                           window.VMsg2.text(), window.fonteCatalogo(), store}));
    });
    // The signal carries no text: both message fields must already hold the head office's messages
    // when it is emitted.
    QObject::connect(&window, &FrmLumicador::mensagensDaRedeMostradas, &window,
                     [&window, &log] { log.write(Evento::mensagensDaRede(window.VMsg1.text(), window.VMsg2.text())); });
    QObject::connect(&window, &FrmLumicador::ponteTerminou, &window,
                     [&log](const QString &why, int times) { log.write(Evento::ponteTerminou(why, times)); });
    QObject::connect(&window, &FrmLumicador::ponteDeVolta, &window,
                     [&log](const QString &why, int times) { log.write(Evento::ponteDeVolta(why, times)); });
    QObject::connect(&window, &FrmLumicador::servicoTerminado, &window,
                     [&log] { log.write(Evento::servicoTerminado()); });
    QObject::connect(&window, &FrmLumicador::inicioRecusado, &window,
                     [&log](const QString &why) { log.write(Evento::inicioRecusado(why)); });
    QObject::connect(&window, &FrmLumicador::consultaFeita, &window,
                     [&log](int terminal, const QString &code, const Lookup &lookup) {
                         log.write(Evento::consulta(terminal, code, lookup));
                     });
    QObject::connect(&window, &FrmLumicador::catalogoIndisponivel, &window,
                     [&log](const QString &why) { log.write(Evento::catalogoIndisponivel(why)); });
    QObject::connect(&window, &FrmLumicador::catalogoDeVolta, &window,
                     [&log] { log.write(Evento::catalogoDeVolta()); });
    QObject::connect(&window, &FrmLumicador::catalogoPelaCopia, &window,
                     [&log](const QDateTime &copiaDe) { log.write(Evento::catalogoPelaCopia(copiaDe)); });
    // An empty `problema` is logged too: it marks the voice speaking again.
    QObject::connect(&window, &FrmLumicador::vozMudou, &window,
                     [&log](int terminal, const QString &problema) { log.write(Evento::voz(terminal, problema)); });
    QObject::connect(&window, &FrmLumicador::copiaLocalRenovada, &window,
                     [&log](const QString &problema) { log.write(Evento::copiaLocalRenovada(problema)); });
}
