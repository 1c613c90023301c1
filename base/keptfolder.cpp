/*
 * Splits and joins paths for the folder; one already ending in a slash, such as "/", gets no
 * second.
 */
#include "keptfolder.h"

#include <QFileInfo>

KeptFolder KeptFolder::of(const QString &filePath)
{
    return KeptFolder(QFileInfo(filePath).absolutePath());
}

QString KeptFolder::filePath(const QString &name) const
{
    return m_path.endsWith(u'/') ? m_path + name : m_path + u'/' + name;
}
