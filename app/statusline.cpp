// The catalogue's status line: under the controls, in a window made taller
// for it, and only when a catalogue is in use.

#include "frmlumicador.h"

#include <QDateTime>

namespace {

constexpr int twips(int value)
{
    return value / 15;
}

// Dark enough to read on a light window, plainly not the usual text.
const QColor warningColour(0xB0, 0x00, 0x00);

} // namespace

void FrmLumicador::placeStatusLine()
{
    LblCatalogo.setGeometry(twips(240), twips(3600), twips(3630), twips(840));
    LblCatalogo.setWordWrap(true);
    LblCatalogo.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblCatalogo.setToolTip(fonteCatalogo());
    resize(twips(4110), twips(4560));
    mostraEstado();
    LblCatalogo.show();
}

void FrmLumicador::consultaResolvida(int terminal, const QString &codigo, const Lookup &resultado)
{
    emit consultaFeita(terminal, codigo, resultado);
    switch (estadoCatalogo->settle(QDateTime::currentDateTime(), terminal, resultado)) {
    case CatalogStatus::Change::WentDown:
        emit catalogoIndisponivel(estadoCatalogo->reason());
        break;
    case CatalogStatus::Change::CameBack:
        emit catalogoDeVolta();
        break;
    case CatalogStatus::Change::None:
        break;
    }
    mostraEstado();
}

void FrmLumicador::catalogoDescrito(const CatalogSummary &summary)
{
    estadoCatalogo->describe(summary);
    mostraEstado();
}

void FrmLumicador::mostraEstado()
{
    LblCatalogo.setText(estadoCatalogo->text());
    QPalette palette = LblCatalogo.palette();
    palette.setColor(QPalette::WindowText,
                     estadoCatalogo->unavailable() ? warningColour : this->palette().color(QPalette::WindowText));
    LblCatalogo.setPalette(palette);
}
