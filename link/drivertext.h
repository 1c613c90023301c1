#pragma once

#include <QByteArray>
#include <QString>

// Text at the driver boundary: single-byte text in the system's ANSI code page,
// converted on the way out and back again after each call. Where the system has
// no such code page, or its ANSI code page takes more than a byte for a
// character (UTF-8, 936...), the terminals' own Windows-1252. A character the code page
// cannot hold goes out as '?'. Each call reuses the storage it is given: the
// polling pass makes a hundred of them a second.
// Platform code: drivertext_unix.cpp, drivertext_win.cpp.
void toDriverText(QStringView text, QByteArray &bytes);
void fromDriverText(QByteArrayView bytes, QString &text);
