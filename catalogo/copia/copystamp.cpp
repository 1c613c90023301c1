/*
 * Reads and writes the two-line stamp beside a copy: the version first, then the time of the check
 * in ISO form.
 */
#include "catalogo/copia/copystamp.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

QString stampPath(const QString &copyFile)
{
    return copyFile + QStringLiteral(".versao");
}

} // namespace

CopyStamp CopyStamp::of(const QString &copyFile)
{
    QFile stamp(stampPath(copyFile));
    // A stamp whose copy is gone counts as none, so the catalogue is copied again.
    if (!QFile::exists(copyFile) || !stamp.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(stamp.read(4096)).split(u'\n');
    // value() gives an empty text for a line that is not there, which makes the date invalid.
    return {lines.value(0), QDateTime::fromString(lines.value(1), Qt::ISODate)};
}

bool CopyStamp::writeFor(const QString &copyFile) const
{
    QSaveFile out(stampPath(copyFile));
    return out.open(QIODevice::WriteOnly)
           && out.write((version + u'\n' + checked.toString(Qt::ISODate) + u'\n').toUtf8()) >= 0 && out.commit();
}
