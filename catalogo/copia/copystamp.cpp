/*
 * Keeps a copy's version and the time of its last check as two lines of text in a small file
 * beside it. of() and writeFor() must agree on the order of the lines.
 */
#include "catalogo/copia/copystamp.h"

#include "base/keptfolder.h"

#include <QFileInfo>
#include <QStringList>

namespace {

constexpr qint64 maxStampBytes = 4096;

QString stampName(const QString &copyFile)
{
    return QFileInfo(copyFile).fileName() + QStringLiteral(".versao");
}

} // namespace

CopyStamp CopyStamp::of(const QString &copyFile)
{
    const KeptFolder folder = KeptFolder::of(copyFile);
    QString why;
    const std::optional<QByteArray> bytes = folder.read(stampName(copyFile), maxStampBytes, why);
    // The copy itself must be there and trusted too: a stamp left without its file counts as none.
    if (folder.entry(QFileInfo(copyFile).fileName()).state != KeptFolder::State::Trusted || !bytes)
        return {};
    const QStringList lines = QString::fromUtf8(*bytes).split(u'\n');
    // A missing second line gives an empty text, hence an invalid date and no stamp.
    const QDateTime checked = QDateTime::fromString(lines.value(1), Qt::ISODate);
    // A stamp from the future says nothing of the copy's age: none at all.
    if (!checked.isValid() || checked > QDateTime::currentDateTimeUtc())
        return {};
    return {lines.value(0), checked};
}

bool CopyStamp::writeFor(const QString &copyFile) const
{
    return KeptFolder::of(copyFile)
        .write(stampName(copyFile), (version + u'\n' + checked.toString(Qt::ISODate) + u'\n').toUtf8())
        .isEmpty();
}
