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
    QString &entrada = Entrada[t];
    qint16 &posicao = Posicao[t];
    const QString &mascara = Mascara[t];

    const qint16 key = consultaTecla();
    switch (key) {
    case noKey:
        return 0;
    case clearKey:
        if (posicao == 1) {
            entrada = QString(QChar(clearKey));
            Editando[t] = 0;
            return 1;
        }
        while (posicao > 1) {
            Tecla = QChar(backspaceKey);
            Gecho();
            --posicao;
        }
        entrada.clear();
        return 0;
    case backspaceKey:
        if (posicao <= 1)
            return 0;
        if (isSeparator(maskAt(mascara, posicao - 1))) {
            Gecho();
            --posicao;
        }
        --posicao;
        // The position stepped back over held a character of the entry.
        if (!isSeparator(maskAt(mascara, posicao)))
            entrada.chop(1);
        Gecho();
        return 0;
    case enterKey:
        Editando[t] = 0;
        return 1;
    }

    const QChar mask = maskAt(mascara, posicao);
    if (mask == QChar(endOfRun)) {
        if (key == endOfRun) {
            Editando[t] = 0;
            return 1;
        }
        if (key != dropKey)
            entrada += Tecla;
        return 0;
    }
    if (mask == u'X') {
        entrada += Tecla;
        ++posicao;
        Gecho();
    } else if (mask == u'9') {
        if (isDigit(key) || key == '/') {
            entrada += Tecla;
            ++posicao;
        } else if (key == '.') {
            ajusta_ponto();
        }
    } else if (mask == u'A') {
        if (isCapital(key)) {
            entrada += Tecla;
            ++posicao;
            Gecho();
        }
    } else if (mask == u'*') {
        if (isDigit(key)) {
            entrada += Tecla;
            ++posicao;
            Tecla = QStringLiteral("*");
            Gecho();
        }
    } else {
        return 0; // a separator, an unknown mask character or past the end: no key fits
    }

    if (posicao == mascara.size() + 1) {
        Editando[t] = 0;
        return 1;
    }
    const QChar next = maskAt(mascara, posicao);
    if (isSeparator(next)) {
        Tecla = next;
        ++posicao;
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
