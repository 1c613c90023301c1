#include "trustedpath.h"

#include "base/ownerrule_unix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int maxLinks = 40; // as the kernel's own limit

QString tr(const char *text)
{
    return QCoreApplication::translate("UlmexLpt", text);
}

using Entry = OwnerRule::Kind;

QString unsafeEntry(const QString &path, const struct stat &info, Entry entry)
{
    return OwnerRule::refusal(path, info.st_uid, info.st_mode, entry);
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QStringList componentsOf(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

// Follows the path one component at a time, checking each entry as it is
// reached: what the loader later opens is the resolved path, every part of
// which was checked, so no link can be flipped in between.
class Walk
{
public:
    TrustedPath run(const QString &path)
    {
        QStringList pending = componentsOf(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
        if (!enter(QStringLiteral("/"), Entry::PassedFolder))
            return fail();
        while (!pending.isEmpty()) {
            const QString name = pending.takeFirst();
            if (name == QLatin1String("."))
                continue;
            if (name == QLatin1String("..")) {
                m_resolved = QDir::cleanPath(joined(m_resolved, name));
                continue;
            }
            const QString next = joined(m_resolved, name);
            struct stat info
            { };
            if (::lstat(QFile::encodeName(next).constData(), &info) != 0)
                return fail(tr("%1 não existe").arg(next));
            if (S_ISLNK(info.st_mode)) {
                if (!follow(next, pending))
                    return fail();
                continue;
            }
            if (QString reason = unsafeEntry(next, info, Entry::PassedFolder); !reason.isEmpty())
                return fail(reason);
            m_resolved = next;
        }
        return finish();
    }

private:
    bool enter(const QString &folder, Entry entry)
    {
        struct stat info
        { };
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0) {
            m_reason = tr("%1 não pôde ser examinado").arg(folder);
            return false;
        }
        m_reason = unsafeEntry(folder, info, entry);
        m_resolved = folder;
        return m_reason.isEmpty();
    }

    // A link is only as safe as the folder it sits in: in a folder others can
    // write, it can be made to lead anywhere.
    bool follow(const QString &link, QStringList &pending)
    {
        if (++m_links > maxLinks) {
            m_reason = tr("%1 passa por links demais").arg(link);
            return false;
        }
        struct stat folder
        { };
        if (::stat(QFile::encodeName(m_resolved).constData(), &folder) != 0
            || !unsafeEntry(m_resolved, folder, Entry::File).isEmpty()) {
            m_reason = tr("%1 é um link numa pasta que outros usuários podem alterar").arg(link);
            return false;
        }
        char target[PATH_MAX];
        const ssize_t size = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
        if (size <= 0 || size == sizeof target) {
            m_reason = tr("%1 não pôde ser examinado").arg(link);
            return false;
        }
        const QString leadsTo = QFile::decodeName(QByteArray(target, size));
        pending = componentsOf(leadsTo) + pending;
        if (QDir::isAbsolutePath(leadsTo))
            m_resolved = QStringLiteral("/");
        return true;
    }

    // The file and its own folder: private, with no exception for a sticky folder.
    TrustedPath finish()
    {
        struct stat info
        { };
        if (::stat(QFile::encodeName(m_resolved).constData(), &info) != 0)
            return fail(tr("%1 não pôde ser examinado").arg(m_resolved));
        if (QString reason = unsafeEntry(m_resolved, info, Entry::File); !reason.isEmpty())
            return fail(reason);
        const QString file = m_resolved;
        if (!enter(QDir::cleanPath(joined(file, QStringLiteral(".."))), Entry::File))
            return fail();
        return {file, {}};
    }

    TrustedPath fail(const QString &reason = {}) { return {{}, reason.isEmpty() ? m_reason : reason}; }

    QString m_resolved;
    QString m_reason;
    int m_links = 0;
};

} // namespace

TrustedPath TrustedPath::check(const QString &path)
{
    return Walk().run(path);
}
