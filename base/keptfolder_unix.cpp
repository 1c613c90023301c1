/*
 * Keeps the folder open as a descriptor and reaches its files relative to that descriptor, so a
 * folder renamed or replaced after construction does not change where the files are looked up. The
 * rules in refusalOf are applied to a file's status: entry takes it by name, while read and
 * openToAppend take it from the descriptor they opened. write fills a temporary file beside the
 * target and renames it into place. When the folder did not open, m_handle stays -1 and no file is
 * touched.
 */
#include "base/ownerrule_unix.h"
#include "keptfolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("KeptFolder", text);
}

// The default argument is evaluated at each call, so it takes errno as it stands there; a caller
// that makes other system calls first has to save the value.
QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

constexpr mode_t keptMode = 0640; // this user and the folder's group
// O_NOFOLLOW makes opening a link fail with ELOOP, which openToAppend relies on for its message;
// O_CLOEXEC keeps the descriptor out of programs started later.
constexpr int openFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;

QString linkRefusal(const QString &path)
{
    return tr("%1 é um link: arquivos desta pasta não são seguidos por links; ponha ali o próprio arquivo").arg(path);
}

// Why the file at `path`, as `info` describes it, is not to be used, or empty.
QString refusalOf(const QString &path, const struct stat &info)
{
    // Only the status entry takes by name can be a link's; a status taken from an opened
    // descriptor never is.
    if (S_ISLNK(info.st_mode))
        return linkRefusal(path);
    if (!S_ISREG(info.st_mode))
        return tr("%1 não é um arquivo comum (é uma pasta, um FIFO ou um dispositivo)").arg(path);
    return OwnerRule::refusal(path, info.st_uid, info.st_mode & 0777, OwnerRule::Kind::File);
}

QByteArray nameBytes(const QString &name)
{
    return QFile::encodeName(name);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    // A write may take fewer bytes than asked: of 10 bytes, a first call taking 4 leaves done at 4
    // and the next call is given the other 6. An interrupted call is repeated unchanged, and empty
    // input succeeds without a call.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

} // namespace

KeptFolder::KeptFolder(const QString &path) : m_path(path)
{
    // O_DIRECTORY makes the open fail on anything but a folder, so a handle of 0 or more is surely
    // one, and m_openProblem is set exactly when there is none.
    const int fd = ::open(nameBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        m_openProblem = errno == ENOENT ? tr("a pasta %1 não existe").arg(path)
                                        : tr("a pasta %1 não pôde ser aberta: %2").arg(path, systemError());
    m_handle = fd;
}

KeptFolder::~KeptFolder()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

QString KeptFolder::othersMayWrite() const
{
    struct stat info
    { };
    if (m_handle < 0 || ::fstat(static_cast<int>(m_handle), &info) != 0)
        return {}; // a folder that is not there is said otherwise
    // The mask is 07777, not 0777, so that the sticky bit reaches the rule for shared folders.
    return OwnerRule::folderRefusal(info.st_uid, info.st_mode & 07777);
}

QString KeptFolder::thisUserMayNotWrite() const
{
    struct stat info
    { };
    if (m_handle < 0 || ::fstat(static_cast<int>(m_handle), &info) != 0)
        return m_openProblem;
    // The system answers first, for the effective user, so the cases below only look for a reason
    // once writing is known to be refused.
    if (::faccessat(static_cast<int>(m_handle), ".", W_OK, AT_EACCESS) == 0)
        return {};
    const QString group = OwnerRule::groupName(info.st_gid);
    // A member of the group gets this advice when the group's write bit is off: a folder in mode
    // 3755 becomes 3775 with chmod g+w.
    if (OwnerRule::inGroup(info.st_gid) && (info.st_mode & S_IWGRP) == 0)
        return tr("este usuário está no grupo %1 da pasta, mas o grupo não pode gravar nela: chmod g+w %2 (o pacote "
                  "a faz com chmod 3775)")
            .arg(group, m_path);
    if (info.st_gid == 0)
        return tr("ela é do root e do grupo do root, em que nenhum usuário da loja deve estar: use uma pasta do grupo "
                  "da loja, como /var/lib/lumicador");
    return tr("este usuário não está no grupo %1 da pasta: sudo adduser USUÁRIO %1, e entre de novo").arg(group);
}

KeptFolder::Entry KeptFolder::entry(const QString &name) const
{
    // A folder that did not open refuses each name instead of calling it absent, so a missing
    // folder is not taken for a missing file.
    if (m_handle < 0)
        return {State::Refused, m_openProblem};
    struct stat info
    { };
    // Only ENOENT means absent. Another failure leaves the file's state unknown and is refused.
    if (::fstatat(static_cast<int>(m_handle), nameBytes(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT
                   ? Entry{}
                   : Entry{State::Refused, tr("%1 não pôde ser examinado: %2").arg(filePath(name), systemError())};
    if (QString reason = refusalOf(filePath(name), info); !reason.isEmpty())
        return {State::Refused, reason};
    return {State::Trusted, {}};
}

std::optional<QByteArray> KeptFolder::read(const QString &name, qint64 maxBytes, QString &why) const
{
    why.clear();
    // The check by name runs first because it separates an absent file, which leaves why empty,
    // from a refused one, and can name a link as such.
    const Entry found = entry(name);
    if (found.state != State::Trusted) {
        why = found.reason;
        return std::nullopt;
    }
    // Opened without following a link, and looked at again through the handle:
    // the file read is the one checked.
    const int fd = ::openat(static_cast<int>(m_handle), nameBytes(name).constData(), O_RDONLY | O_NONBLOCK | openFlags);
    // O_NONBLOCK in the open above keeps a FIFO that took the name since the check from holding
    // the program up; refusalOf then turns it away.
    struct stat info
    { };
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        // A file removed between the check and the open counts as absent, with why empty, just as
        // if entry had not found it.
        why = fd < 0 && errno == ENOENT ? QString() : tr("%1 não pôde ser lido: %2").arg(filePath(name), systemError());
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    why = refusalOf(filePath(name), info);
    // Tested before the buffer is allocated. A file of exactly maxBytes is still read.
    if (why.isEmpty() && info.st_size > maxBytes)
        why = tr("%1 tem %2 bytes, mais do que os %3 que um arquivo dele pode ter: não é lido")
                  .arg(filePath(name))
                  .arg(info.st_size)
                  .arg(maxBytes);
    QByteArray bytes;
    if (why.isEmpty()) {
        // The size just taken fixes how much is read: a file that grew since gives only that many
        // bytes, and one that shrank ends the loop at n == 0, after which truncate drops the
        // unfilled tail.
        bytes.resize(static_cast<qsizetype>(info.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    if (!why.isEmpty())
        return std::nullopt;
    return bytes;
}

QString KeptFolder::write(const QString &name, const QByteArray &bytes) const
{
    if (m_handle < 0)
        return m_openProblem;
    // A rename would replace whatever has the name, so a refused file stops the write here; an
    // absent or trusted one lets it go on.
    if (const Entry old = entry(name); old.state == State::Refused)
        return old.reason;
    const int folder = static_cast<int>(m_handle);
    // The number is padded to eight hexadecimal digits: 47 with the name a.db gives
    // .a.db.0000002f.novo. The file is made in the same folder because a rename cannot cross file
    // systems, and O_EXCL makes a name already taken an error.
    const QByteArray fresh = nameBytes(
        QStringLiteral(".%1.%2.novo").arg(name).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    const int fd = ::openat(folder, fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | openFlags, keptMode);
    if (fd < 0)
        return tr("não foi possível criar um arquivo em %1: %2").arg(m_path, systemError());
    // fchmod restores the mode whatever the umask took away: under 077 the open would have left
    // 0600. The sync must come before the rename, or a power cut could leave the name on
    // incomplete contents.
    const bool written = ::fchmod(fd, keptMode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved at once, since close may change errno.
    const int error = errno;
    ::close(fd);
    // The rename is tried only after a complete write. The reason is put together before the
    // temporary file is removed, because unlinkat may change errno too.
    if (!written || ::renameat(folder, fresh.constData(), folder, nameBytes(name).constData()) != 0) {
        const QString reason =
            tr("não foi possível gravar %1: %2").arg(filePath(name), systemError(written ? errno : error));
        ::unlinkat(folder, fresh.constData(), 0);
        return reason;
    }
    ::fsync(folder);
    // Syncing the folder is what makes the rename itself last through a power cut.
    return {};
}

QString KeptFolder::openToAppend(const QString &name, QFile &file) const
{
    if (m_handle < 0)
        return m_openProblem;
    // The mode applies only to a file created here; an existing one keeps its own and is judged by
    // it below.
    const int fd = ::openat(static_cast<int>(m_handle), nameBytes(name).constData(),
                            O_WRONLY | O_APPEND | O_CREAT | openFlags, keptMode);
    struct stat info
    { };
    QString why;
    if (fd < 0 || ::fstat(fd, &info) != 0)
        why = errno == ELOOP ? linkRefusal(filePath(name))
                             : tr("%1 não pôde ser aberto: %2").arg(filePath(name), systemError());
    else
        why = refusalOf(filePath(name), info);
    if (why.isEmpty()
        && !file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle))
        why = tr("%1 não pôde ser aberto: %2").arg(filePath(name), file.errorString());
    // Once file has opened it owns the descriptor through AutoCloseHandle; after a refusal or a
    // failed open, closing it is still up to this method.
    if (!why.isEmpty() && fd >= 0 && !file.isOpen())
        ::close(fd);
    return why;
}

QString KeptFolder::sqliteCompanionProblem(const QString &name) const
{
    if (m_handle < 0)
        return {};
    const int folder = static_cast<int>(m_handle);
    struct stat database
    { };
    // With no database by that name, the effective user stands in as its owner, so companions left
    // behind are still checked.
    const uid_t owner = ::fstatat(folder, nameBytes(name).constData(), &database, AT_SYMLINK_NOFOLLOW) == 0
                            ? database.st_uid
                            : ::geteuid();
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = name + QLatin1String(suffix);
        struct stat info
        { };
        if (::fstatat(folder, nameBytes(companion).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A link is reported whoever owns it. Otherwise the companion passes if it belongs to the
        // database's owner or to this process's user.
        if (!S_ISLNK(info.st_mode) && (info.st_uid == owner || info.st_uid == ::geteuid()))
            continue;
        return tr("%1 foi posto ao lado de %2 por outro usuário (%3), e o SQLite o tomaria como parte do banco: "
                  "remova-o (como root: rm %1) e veja quem mais pode gravar em %4")
            .arg(filePath(companion), filePath(name), OwnerRule::userName(info.st_uid), m_path);
    }
    return {};
}
