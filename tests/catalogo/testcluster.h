#pragma once

#include "catalogo/conexao/pgconnection.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// The tests' throwaway PostgreSQL cluster (the postgres fixture; PG_STATE says
// where it runs), reached over its Unix socket as the superuser "postgres"
// (to import) and as the reader "leitor" (to look up); straight, or through
// the cluster's PgBouncer in transaction mode when LUMICADOR_PG_ROUTE is
// "pgbouncer". The catalogue tool is CATALOG_TOOL.
struct TestCluster
{
    QString socketFolder; // empty: the cluster is not running

    // Reads where the cluster is, and points libpq at its password file.
    static TestCluster running()
    {
        TestCluster found;
        QFile state(QStringLiteral(PG_STATE));
        if (!state.open(QIODevice::ReadOnly))
            return found;
        const QByteArray folderKey = qgetenv("LUMICADOR_PG_ROUTE") == "pgbouncer" ? "PGBOUNCER_HOST=" : "PGHOST=";
        for (const QByteArray &line : state.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (line.startsWith(folderKey))
                found.socketFolder = QString::fromLocal8Bit(line.mid(equals + 1));
            else if (line.startsWith("PGPASSFILE="))
                qputenv("PGPASSFILE", line.mid(equals + 1));
        }
        return found;
    }

    static bool throughPooler() { return qgetenv("LUMICADOR_PG_ROUTE") == "pgbouncer"; }

    // The catalogue's URL for `user`, on the cluster's socket (or another folder's).
    QString url(const QString &user, const QString &database = QStringLiteral("lumicador"),
                const QString &folder = {}) const
    {
        return QStringLiteral("postgresql:///%1?host=%2&user=%3")
            .arg(database, folder.isEmpty() ? socketFolder : folder, user);
    }

    // libpq's parameters for `user` on the cluster's socket.
    PgParams params(const char *user) const
    {
        return {{"host", socketFolder.toUtf8()}, {"dbname", "lumicador"}, {"user", user}};
    }

    // The catalogue tool's exit code for `importar CSV TARGET`, then `more`.
    static int import(const QString &csv, const QString &target, const QStringList &more = {})
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(QStringLiteral(CATALOG_TOOL), QStringList{QStringLiteral("importar"), csv, target} + more);
        tool.waitForFinished(120000);
        return tool.exitCode();
    }

    // Stops the server ("stop") or starts it again ("again"), the pooler
    // left running; the script's exit code.
    static int control(const char *action)
    {
        return QProcess::execute(QStringLiteral(PG_CLUSTER), {QString::fromLatin1(action), QStringLiteral(PG_STATE)});
    }

    static QString writeCsv(const QString &path, const QByteArray &rows)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(rows);
        return path;
    }
};
