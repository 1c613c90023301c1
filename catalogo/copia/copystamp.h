#pragma once

#include <QDateTime>
#include <QString>

// What a store's local copy of a catalogue knows of itself, kept beside it in
// FILE.versao: the server's version it holds, and when that was last found
// to be the server's current one (the copy's age).
struct CopyStamp
{
    QString version;
    QDateTime checked; // invalid: no copy

    // The stamp of the copy at `copyFile`; empty when there is no copy, when
    // the copy or its stamp is not one this program's user (or root) made, or
    // when the stamp is dated later than now (it tells no age).
    static CopyStamp of(const QString &copyFile);
    // Writes it beside the copy, whole or not at all.
    bool writeFor(const QString &copyFile) const;
    // Last found current more than `maxDays` ago: its prices may be long gone.
    bool olderThan(int maxDays) const { return checked.addDays(maxDays) < QDateTime::currentDateTimeUtc(); }
};
