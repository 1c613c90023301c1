/*
 * Both directions go straight to Windows-1252, without asking for a system code page.
 */
#include "drivertext.h"

#include "base/windows1252.h"

void toDriverText(QStringView text, QByteArray &bytes)
{
    toWindows1252(text, bytes);
}

void fromDriverText(QByteArrayView bytes, QString &text)
{
    fromWindows1252(bytes, text);
}
