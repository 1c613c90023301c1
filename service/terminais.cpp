// The terminal service: the polling pass that serves terminals 0 and 1, and the
// message countdown that rotates the idle messages.

#include "app/frmlumicador.h"
#include "catalogo/consulta/lookup.h"

namespace {

const QString productCodeMask = QStringLiteral("99999999999999");

} // namespace

// One polling pass. The timer is off while it runs, so passes never overlap and
// the next one comes a full interval after this one ends.
void FrmLumicador::TParalela_Timer()
{
    TParalela.stop();
    for (Terminal = 0; Terminal <= 1; ++Terminal)
        TrataTerminais();
    TParalela.start();
}

// One service step for terminal `Terminal`, then its pending display refresh.
void FrmLumicador::TrataTerminais()
{
    const qint16 t = Terminal;
    if (Estado[t] == 0) {
        Gget(productCodeMask); // a field left open goes on as it was
        Estado[t] = 1;
    } else if (Estado[t] == 1 && Gtrtecla() == 1) {
        mostraConsulta(t);
        Estado[t] = 0;
    }
    if (const std::optional<Screen> resposta = catalogo ? catalogo->screens().answer(t) : std::nullopt) {
        mostraTela(t, *resposta);
        TempoMsg[t] = 3; // the idle messages go on after the answer's last screen
    }

    if (Atualiza[t] == 1) {
        Atualiza[t] = 0; // cleared first: a write that fails is not repeated
        Gclear();
        Gdisplay(Linha1[t]);
        Gposcur(1, 0);
        Gdisplay(Linha2[t]);
    }
}

// The product query of a finished field. Without a catalogue the code is shown
// at once over "Preco Item"; with one it is handed to the catalogue's worker,
// and its lines come in a later pass. Meanwhile the idle messages hold off.
// An empty entry is what a scanner's Enter after a fourteen-digit code closes:
// with a catalogue it asks nothing, and the answer on the display stays; with
// a voice, an Enter a customer presses later says the answer again.
void FrmLumicador::mostraConsulta(qint16 t)
{
    if (catalogo && Entrada[t].isEmpty()) {
        catalogo->repeatAnswer(t);
        return;
    }
    TempoMsg[t] = 3;
    if (catalogo) {
        catalogo->screens().ask(t, Entrada[t]);
        return;
    }
    Linha1[t] = QStringLiteral("Cod:") + Entrada[t];
    Linha2[t] = QStringLiteral("Preco Item");
    Atualiza[t] = 1;
}

// An answer's screen, at the next refresh. A second after its last, the idle
// messages' countdown takes the terminal back, at its next tick.
void FrmLumicador::mostraTela(qint16 t, const Screen &tela)
{
    Linha1[t] = tela.line1;
    Linha2[t] = tela.line2;
    Atualiza[t] = 1;
}

// Counts every served terminal down; when a count runs out, loads its next idle
// message and asks the polling pass for a refresh. A terminal awaiting its
// lookup's answer is not counted: "Consultando..." stays until the answer; nor
// one showing an answer's screens.
void FrmLumicador::TMensagem_Timer()
{
    for (int i = 0; i <= 1; ++i) {
        if (catalogo && catalogo->screens().holdsIdleMessages(i))
            continue;
        if (TempoMsg[i] >= 2) {
            --TempoMsg[i];
            continue;
        }
        Atualiza[i] = 1;
        TempoMsg[i] = 3;
        if (ProxMsg[i] == 1) {
            Linha1[i] = displayText(VMsg1.text());
            Linha2[i] = QStringLiteral(" ");
            ProxMsg[i] = 2;
        } else {
            Linha1[i] = QStringLiteral(" ");
            Linha2[i] = displayText(VMsg2.text());
            ProxMsg[i] = 1;
        }
    }
}
