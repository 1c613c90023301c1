#pragma once

#include <QByteArray>
#include <QString>

// The terminals and their driver speak single-byte Windows-1252 text.
// Bytes 0x00-0x7F and 0xA0-0xFF are Latin-1; 0x80-0x9F carry the code page's own
// characters. The five bytes the code page leaves undefined map to the C1 control
// of the same value, so every byte survives a round trip.

// One byte per character; a character the code page cannot hold goes out as '?'.
QByteArray toWindows1252(QStringView text);

QString fromWindows1252(QByteArrayView bytes);

// The same into `bytes` or `text`, reusing the storage they have: for the
// hand-overs a polling pass makes a hundred times a second.
void toWindows1252(QStringView text, QByteArray &bytes);
void fromWindows1252(QByteArrayView bytes, QString &text);
