// The status line (placed with the other controls, in app/frmlumicador.cpp):
// how the catalogue is doing, or why the service waits to start; and its colour.

#include "app/frmlumicador.h"

#include <QFontMetrics>

#include <climits>

namespace {

// Dark enough to read on a light window, plainly not the usual text.
const QColor warningColour(0xB0, 0x00, 0x00);

// As much of the text as the label shows wrapped in its box, cut between
// words with "…" when it does not all fit.
QString fittedIn(const QLabel &label, const QString &text)
{
    const QFontMetrics metrics(label.font());
    const auto fits = [&](const QString &shown) {
        return metrics.boundingRect(QRect(0, 0, label.width(), INT_MAX), Qt::TextWordWrap, shown).height()
               <= label.height();
    };
    if (fits(text))
        return text;
    QString shown = text;
    while (!shown.isEmpty() && !fits(shown + u'…')) {
        const qsizetype blank = shown.lastIndexOf(u' ');
        shown.truncate(blank > 0 ? blank : shown.size() - 1);
    }
    return shown + u'…';
}

} // namespace

// The status line, placed first where the window had none (no catalogue).
void FrmLumicador::mostraNaLinhaDeEstado()
{
    if (LblCatalogo.isHidden())
        placeStatusLine();
    mostraEstado();
}

// A refused start waiting to be tried again comes first; then the driver
// bridge, while the terminals wait for a new one or since one was replaced;
// then a terminal whose voice is silent; then the catalogue.
void FrmLumicador::mostraEstado()
{
    const QString refusal = novaTentativa.notice();
    const bool refused = !refusal.isEmpty();
    const bool bridgeDown = !refused && vigiaPonte.down();
    const bool bridgeSaid = !refused && (bridgeDown || !vigiaPonte.said().isEmpty());
    const QString silent = catalogo ? catalogo->silentVoices() : QString();
    const QString text = refused      ? refusal
                         : bridgeSaid ? vigiaPonte.said()
                         : catalogo   ? silent + catalogo->status().text()
                                      : QString();
    LblCatalogo.setText(fittedIn(LblCatalogo, text));
    LblCatalogo.setToolTip(text);
    const bool warning = refused || bridgeDown
                         || (!bridgeSaid && catalogo && (catalogo->status().warning() || !silent.isEmpty()));
    QPalette palette = LblCatalogo.palette();
    palette.setColor(QPalette::WindowText, warning ? warningColour : this->palette().color(QPalette::WindowText));
    LblCatalogo.setPalette(palette);
}
