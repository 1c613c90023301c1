#pragma once

#include <QString>

// Whether code at a path may be loaded: nobody but this program's user and root
// can have put it there, or can change what the path leads to.
//
// The path is followed as given, link by link. Every folder passed through
// must belong to one of them and be writable by nobody else (a folder writable
// by all but with its sticky bit set, as /tmp, only lets each user replace
// their own entries); a link must sit in a folder nobody else can write; the
// file and its own folder must belong to one of them and be writable by
// nobody else.
struct TrustedPath
{
    QString path;   // the file the path leads to, without links: the one to load
    QString reason; // empty when safe; otherwise why not, for a person to read

    static TrustedPath check(const QString &path);
};
