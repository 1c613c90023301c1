// Masked field input on the terminal named by `Terminal`.
//
// A field is described by a mask, one character per position: "X" any character,
// "9" a digit (also "/" and "."), "A" a capital letter, "*" a digit shown as "*",
// the character of code 3 a run of characters ended by code 3, and the separators
// "/" and ".", which the cursor steps over. Keys arrive one per call of Gtrtecla.

#include "app/frmlumicador.h"

namespace {

constexpr qint16 noKey = 0;
constexpr qint16 backspaceKey = 8;
constexpr qint16 enterKey = 13;
constexpr qint16 clearKey = 127;
constexpr char16_t dropKey = 2;
constexpr char16_t endOfRun = 3;

bool isDigit(qint16 code)
{
    return code >= '0' && code <= '9';
}

bool isCapital(qint16 code)
{
    return code >= 'A' && code <= 'Z';
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'.';
}

// The mask character at a 1-based position; a null character outside the mask.
QChar maskAt(const QString &mask, qint16 position)
{
    return position >= 1 && position <= mask.size() ? mask[position - 1] : QChar();
}

} // namespace

// Opens a field with mask `formato`; 0 and no change when one is already open.
qint16 FrmLumicador::Gget(QString formato)
{
    const qint16 t = Terminal;
    if (Editando[t] != 0)
        return 0;
    Mascara[t] = std::move(formato);
    Posicao[t] = 1;
    Entrada[t].clear();
    Editando[t] = 1;
    return 1;
}

// Polls one key and applies it to the open field. Returns 1 when the key closed
// the field, leaving the entry in `Entrada`.
qint16 FrmLumicador::Gtrtecla()
{
    const qint16 t = Terminal;
    const qint16 key = consultaTecla();
    switch (key) {
    case noKey:
        return 0;
    case clearKey:
        return limpaCampo();
    case backspaceKey:
        apagaCaractere();
        return 0;
    case enterKey:
        Editando[t] = 0;
        return 1;
    }

    switch (maskAt(Mascara[t], Posicao[t]).unicode()) {
    case endOfRun:
        if (key == endOfRun) {
            Editando[t] = 0;
            return 1;
        }
        if (key != dropKey)
            Entrada[t] += Tecla;
        return 0;
    case u'X':
        guardaTecla(Tecla);
        break;
    case u'9':
        if (isDigit(key) || key == '/')
            guardaTecla(QString());
        else if (key == '.')
            ajusta_ponto();
        break;
    case u'A':
        if (isCapital(key))
            guardaTecla(Tecla);
        break;
    case u'*':
        if (isDigit(key))
            guardaTecla(QStringLiteral("*"));
        break;
    default:
        return 0; // a separator, an unknown mask character or past the end: no key fits
    }
    return completaOuSalta();
}

// Clear: on position 1 it closes the field with the clear key as its entry;
// elsewhere it steps the display back to the field's start and empties it.
qint16 FrmLumicador::limpaCampo()
{
    const qint16 t = Terminal;
    if (Posicao[t] == 1) {
        Entrada[t] = QString(QChar(clearKey));
        Editando[t] = 0;
        return 1;
    }
    for (; Posicao[t] > 1; --Posicao[t]) {
        Tecla = QChar(backspaceKey);
        Gecho();
    }
    Entrada[t].clear();
    return 0;
}

// Backspace: one position back, and over a separator standing before it. Without
// separators the entry keeps what lies before the cursor; with them, where the
// entry holds fewer characters than positions, the last character goes.
void FrmLumicador::apagaCaractere()
{
    const qint16 t = Terminal;
    const QString &mascara = Mascara[t];
    qint16 &posicao = Posicao[t];
    if (posicao <= 1)
        return;
    if (isSeparator(maskAt(mascara, posicao - 1))) {
        Gecho();
        --posicao;
    }
    --posicao;
    if (!mascara.contains(u'/') && !mascara.contains(u'.'))
        Entrada[t].truncate(posicao - 1);
    else if (!isSeparator(maskAt(mascara, posicao)))
        Entrada[t].chop(1);
    Gecho();
}

// Stores the key just read and moves the cursor on; `eco`, when not empty, is
// what the display shows for it.
void FrmLumicador::guardaTecla(const QString &eco)
{
    Entrada[Terminal] += Tecla;
    ++Posicao[Terminal];
    if (eco.isEmpty())
        return;
    Tecla = eco;
    Gecho();
}

// After a key at a character position: closes the field once the cursor is past
// the mask's end, or steps over one separator.
qint16 FrmLumicador::completaOuSalta()
{
    const qint16 t = Terminal;
    if (Posicao[t] == Mascara[t].size() + 1) {
        Editando[t] = 0;
        return 1;
    }
    const QChar next = maskAt(Mascara[t], Posicao[t]);
    if (isSeparator(next)) {
        Tecla = next;
        ++Posicao[t];
        Gecho();
    }
    return 0;
}

// Lines the digits typed so far up on the mask's decimal point: the integer part
// is right-aligned before the point and the cursor moves to the point.
void FrmLumicador::ajusta_ponto()
{
    const qint16 t = Terminal;
    const QString &mascara = Mascara[t];
    const qsizetype point = QStringView(mascara).chopped(qMin<qsizetype>(1, mascara.size())).indexOf(u'.');
    if (point < 0)
        return;
    const qint16 pointPosition = static_cast<qint16>(point + 1);
    const QString aligned = Entrada[t].rightJustified(pointPosition - 1, u' ');

    for (qint16 i = 1; i < Posicao[t]; ++i) {
        Tecla = QChar(backspaceKey);
        Gecho();
    }
    Posicao[t] = pointPosition;
    Gdisplay(aligned);
    Entrada[t] = aligned;
}
