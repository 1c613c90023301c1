// The terminal link: every exchange with the terminal named by `Terminal`.
//
// Display text and key polls travel as command frames through the driver's one
// command entry: byte 254, the terminal as two decimal digits, the command letter,
// then the payload, as zero-terminated Windows-1252 text. Clearing and cursor
// moves are direct calls with plain numbers.

#include "app/frmlumicador.h"
#include "base/windows1252.h"

namespace {

constexpr char16_t frameMarker = 254;
constexpr char displayLetter = 'D';
constexpr char keyPollLetter = 'K';

} // namespace

// Builds the frame into `Comando`, hands it to the driver and keeps what the driver
// left in the buffer. The result is the driver's answer as a 16-bit key code.
qint16 FrmLumicador::entregaComando(char letra, const QString &dados)
{
    Comando = QChar(frameMarker) + QStringLiteral("%1").arg(Terminal, 2, 10, QLatin1Char('0'))
              + QLatin1Char(letra) + dados;
    QByteArray buffer = toWindows1252(Comando); // zero-terminated, writable within its length
    const int answer = driver.acesso(buffer.data());
    Comando = fromWindows1252(QByteArrayView(buffer.constData(), buffer.size()));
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
    Tecla = fromWindows1252(QByteArrayView(&byte, 1));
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
