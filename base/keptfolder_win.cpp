/*
 * Works by full path and keeps no handle on the folder: m_handle is only a flag here, 0 when the
 * folder was found and -1 when not. entry reads the attributes of a name and lets refusalOf judge
 * them. read, write and openToAppend go through entry before Qt opens anything, so a folder that
 * was not found reaches them as a refusal carrying m_openProblem.
 */
#include "keptfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

#include <windows.h>

// On Windows the folders these files are kept in get their access rules from
// the installer (%ProgramData%\Lumicador) or are the user's own profile; what
// is looked at here is what a name alone can change: a link or junction put
// in a file's place, or something that is no plain file.
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("KeptFolder", text);
}

// What the system says of the name itself (a link or junction is a reparse
// point, never followed here); none when there is nothing by that name.
std::optional<DWORD> attributesOf(const QString &path)
{
    // The converted path is a temporary that lives until the end of this statement, long enough
    // for the pointer into it.
    const DWORD attributes = ::GetFileAttributesW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return attributes;
}

QString refusalOf(const QString &path, DWORD attributes)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Must come before the folder test: a junction carries both the reparse and the directory
    // attribute, and would otherwise be reported as not being a plain file.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return tr("%1 é um link: arquivos desta pasta não são seguidos por links; ponha ali o próprio arquivo")
            .arg(shown);
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return tr("%1 não é um arquivo comum").arg(shown);
    return {};
}

} // namespace

KeptFolder::KeptFolder(const QString &path) : m_path(path)
{
    if (!QFileInfo(path).isDir())
        m_openProblem = tr("a pasta %1 não existe").arg(QDir::toNativeSeparators(path));
    else
        m_handle = 0;
}

KeptFolder::~KeptFolder() = default;

QString KeptFolder::othersMayWrite() const
{
    return {};
}

QString KeptFolder::thisUserMayNotWrite() const
{
    if (m_handle < 0)
        return m_openProblem;
    return QFileInfo(m_path).isWritable() ? QString() : tr("este usuário não tem direito de gravar nela");
}

KeptFolder::Entry KeptFolder::entry(const QString &name) const
{
    if (m_handle < 0)
        return {State::Refused, m_openProblem};
    const std::optional<DWORD> attributes = attributesOf(filePath(name));
    // The default Entry is Absent with an empty reason, which read passes on as an empty why.
    if (!attributes)
        return {};
    if (QString reason = refusalOf(filePath(name), *attributes); !reason.isEmpty())
        return {State::Refused, reason};
    return {State::Trusted, {}};
}

std::optional<QByteArray> KeptFolder::read(const QString &name, qint64 maxBytes, QString &why) const
{
    why.clear();
    const Entry found = entry(name);
    QFile file(filePath(name));
    if (found.state != State::Trusted) {
        why = found.reason;
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        why = tr("%1 não pôde ser lido: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        return std::nullopt;
    }
    // Tested before reading, so that a file over the limit is refused as a whole and not returned
    // cut short.
    if (file.size() > maxBytes) {
        why = tr("%1 tem %2 bytes, mais do que os %3 que um arquivo dele pode ter: não é lido")
                  .arg(QDir::toNativeSeparators(file.fileName()))
                  .arg(file.size())
                  .arg(maxBytes);
        return std::nullopt;
    }
    // The limit also bounds the read itself, should the file have grown since its size was taken.
    return file.read(maxBytes);
}

QString KeptFolder::write(const QString &name, const QByteArray &bytes) const
{
    // Needs no test of m_handle, because entry refuses each name when the folder was not found.
    if (const Entry old = entry(name); old.state == State::Refused)
        return old.reason;
    QSaveFile file(filePath(name));
    // QSaveFile writes to a temporary file, and commit puts it in the place of the old one. The
    // chain reaches commit only after all the bytes were accepted; without it the temporary file
    // is discarded and the old one stays as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return {};
    return tr("não foi possível gravar %1: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
}

QString KeptFolder::openToAppend(const QString &name, QFile &file) const
{
    if (const Entry old = entry(name); old.state == State::Refused)
        return old.reason;
    // The name is set only once entry has let it pass, so after a refusal the caller's file object
    // is unchanged. Text mode writes each line feed as a carriage return and line feed.
    file.setFileName(filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return tr("%1 não pôde ser aberto: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
    return {};
}

QString KeptFolder::sqliteCompanionProblem(const QString &name) const
{
    // Only a link is reported here. For a.db the names tried are a.db-journal, a.db-wal and
    // a.db-shm, and the first link found ends the search.
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = filePath(name + QLatin1String(suffix));
        if (const std::optional<DWORD> attributes = attributesOf(companion);
            attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return refusalOf(companion, *attributes);
    }
    return {};
}
