/*
 * Feeds a reporter from the window's signals, over the catalogue's own server connection.
 */
#include "networkreport.h"

#include "app/frmlumicador.h"
#include "registro/logplace.h"

#include <QDir>

std::unique_ptr<NetworkReporter> reportToTheHeadOffice(FrmLumicador &window, const QString &store)
{
    // The catalogue has to be set on the window before this call; one set later gets no reporter.
    if (!window.catalogo)
        return nullptr;
    const QString pending = QDir(LogPlace::find().folder).filePath(QStringLiteral("relatorio-rede.json"));
    auto reporter = std::make_unique<NetworkReporter>(window.catalogo->lookups().serverLoan(), store, pending);
    // The reporter is also the connections' context, so destroying it ends them.
    NetworkReporter *to = reporter.get();
    QObject::connect(&window, &FrmLumicador::consultaFeita, to, &NetworkReporter::record);
    QObject::connect(&window, &FrmLumicador::servicoIniciado, to, [to] { to->serving(true); });
    QObject::connect(&window, &FrmLumicador::servicoTerminado, to, [to] { to->serving(false); });
    return reporter;
}
