// The catalogue's status line (placed with the other controls, in
// app/frmlumicador.cpp): what it says, and its colour.

#include "frmlumicador.h"

#include <QDateTime>

namespace {

// Dark enough to read on a light window, plainly not the usual text.
const QColor warningColour(0xB0, 0x00, 0x00);

} // namespace

void FrmLumicador::consultaResolvida(int terminal, const QString &codigo, const Lookup &resultado)
{
    emit consultaFeita(terminal, codigo, resultado);
    anunciaMudanca(estadoCatalogo->settle(QDateTime::currentDateTime(), terminal, resultado));
}

// Tells the log where the answers come from now, and shows it.
void FrmLumicador::anunciaMudanca(CatalogStatus::Change mudanca)
{
    switch (mudanca) {
    case CatalogStatus::Change::WentDown:
        emit catalogoIndisponivel(estadoCatalogo->reason());
        break;
    case CatalogStatus::Change::CameBack:
        emit catalogoDeVolta();
        break;
    case CatalogStatus::Change::ByCopy:
        emit catalogoPelaCopia(estadoCatalogo->byCopy());
        break;
    case CatalogStatus::Change::None:
        break;
    }
    mostraEstado();
}

void FrmLumicador::catalogoDescrito(const CatalogSummary &summary)
{
    anunciaMudanca(estadoCatalogo->describe(QDateTime::currentDateTime(), summary));
}

void FrmLumicador::copiaRenovada(const QString &problema)
{
    if (!estadoCatalogo->copyRefreshed(problema))
        return;
    emit copiaLocalRenovada(problema);
    mostraEstado();
}

void FrmLumicador::mostraEstado()
{
    LblCatalogo.setText(estadoCatalogo->text());
    QPalette palette = LblCatalogo.palette();
    palette.setColor(QPalette::WindowText,
                     estadoCatalogo->warning() ? warningColour : this->palette().color(QPalette::WindowText));
    LblCatalogo.setPalette(palette);
}
