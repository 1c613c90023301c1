/*
 * Formats counts and spreadsheet fields as text, keeping no state.
 */
#include "reporttext.h"

QString counted(qint64 count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? one : many));
}

QString csvText(const QString &text)
{
    QString field = text;
    // The apostrophe goes in before the quoting test, so =1;2 ends up as "'=1;2", quoted as a
    // whole.
    if (!field.isEmpty() && QStringView(u"=+-@").contains(field.front()))
        field.prepend(u'\'');
    if (!field.contains(u';') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    return u'"' + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}
