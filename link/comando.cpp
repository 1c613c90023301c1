// The terminal link: every exchange with the terminal named by `Terminal`.
//
// Display text and key polls travel as command frames through the driver's one
// command entry: byte 254, the terminal as two decimal digits, the command letter,
// then the payload, as zero-terminated text in the system's ANSI code page.
// Clearing and cursor moves are direct calls with plain numbers.

#include "app/frmlumicador.h"
#include "link/drivertext.h"

#include <algorithm>

namespace {

constexpr char frameMarkerByte = '\xFE';
constexpr qsizetype frameHeaderBytes = 4; // marker, two digits, letter

// The character that the code page turns into the marker byte, 254.
QChar frameMarker()
{
    static const QChar marker = [] {
        QString text;
        fromDriverText(QByteArrayView(&frameMarkerByte, 1), text);
        return text.at(0);
    }();
    return marker;
}
constexpr char displayLetter = 'D';
constexpr char keyPollLetter = 'K';

} // namespace

// Builds the frame into `Comando`, hands it to the driver and keeps what the driver
// left in the buffer. The result is the driver's answer as a 16-bit key code.
// `Comando` and the buffer keep their storage from one hand-over to the next.
qint16 FrmLumicador::entregaComando(char letra, const QString &dados)
{
    Comando.resize(0);
    Comando.append(frameMarker())
        .append(QChar(u'0' + Terminal / 10))
        .append(QChar(u'0' + Terminal % 10))
        .append(QLatin1Char(letra))
        .append(dados);
    toDriverText(Comando, frameBuffer); // zero-terminated, writable within its length
    // The marker byte inside the payload would start a frame of its own.
    std::replace(frameBuffer.begin() + frameHeaderBytes, frameBuffer.end(), frameMarkerByte, '?');
    const int answer = driver.acesso(frameBuffer.data());
    fromDriverText(frameBuffer, Comando);
    return static_cast<qint16>(answer);
}

// Polls one key into `Tecla` and returns its code. A code outside a byte is no
// character, so it counts as no key.
qint16 FrmLumicador::consultaTecla()
{
    qint16 code = entregaComando(keyPollLetter, QString());
    if (code < 0 || code > 255)
        code = 0;
    const char byte = static_cast<char>(code);
    fromDriverText(QByteArrayView(&byte, 1), Tecla);
    return code;
}

void FrmLumicador::Gclear()
{
    driver.clear(static_cast<unsigned char>(Terminal));
}

void FrmLumicador::Gdisplay(const QString &Dados)
{
    entregaComando(displayLetter, Dados);
}

void FrmLumicador::Gecho()
{
    entregaComando(displayLetter, Tecla);
}

void FrmLumicador::Gposcur(qint16 linha, qint16 coluna)
{
    driver.posCur(static_cast<unsigned char>(Terminal), static_cast<unsigned char>(linha),
                  static_cast<unsigned char>(coluna));
}
