/*
 * Reads just enough of a file to tell its processor: the DOS header leads to the PE header, whose
 * signature is followed by the machine number. A file that cannot be opened, is too short or lacks
 * either signature gives NotPe.
 */
#include "peimage.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

namespace {

constexpr qint64 newHeaderOffsetAt = 0x3C; // where the DOS header says the PE header is
constexpr quint16 i386 = 0x014C;
constexpr quint16 amd64 = 0x8664;

} // namespace

PeMachine peMachineOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PeMachine::NotPe;
    // 64 bytes: the offset field starts at 60 and takes 4.
    const QByteArray dos = file.read(newHeaderOffsetAt + 4);
    if (dos.size() < newHeaderOffsetAt + 4 || !dos.startsWith("MZ"))
        return PeMachine::NotPe;
    const auto offset = qFromLittleEndian<quint32>(dos.constData() + newHeaderOffsetAt);
    if (!file.seek(offset))
        return PeMachine::NotPe;
    // Four bytes of signature and two of machine; an offset past the end of the file shows here as
    // a short read.
    const QByteArray header = file.read(6);
    if (header.size() < 6 || !header.startsWith(QByteArrayView("PE\0\0", 4)))
        return PeMachine::NotPe;
    // Stored low byte first: 64 86 reads as 0x8664, Amd64.
    switch (qFromLittleEndian<quint16>(header.constData() + 4)) {
    case i386:
        return PeMachine::I386;
    case amd64:
        return PeMachine::Amd64;
    default:
        return PeMachine::Other;
    }
}

QString describePeMachine(PeMachine machine)
{
    switch (machine) {
    case PeMachine::I386:
        return QCoreApplication::translate("UlmexLpt", "32 bits (i386)");
    case PeMachine::Amd64:
        return QCoreApplication::translate("UlmexLpt", "64 bits (x64)");
    case PeMachine::Other:
        return QCoreApplication::translate("UlmexLpt", "outro processador");
    case PeMachine::NotPe:
        break;
    }
    return QCoreApplication::translate("UlmexLpt", "não é uma biblioteca do Windows");
}
