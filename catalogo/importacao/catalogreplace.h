#pragma once

#include <QString>

// How the importer puts a new catalogue file in the place of the one in use.
// Platform code: catalogreplace_unix.cpp, catalogreplace_win.cpp.

// Why the importer may not write a catalogue given as `given` (the file
// behind it: `target`) where it stands, or empty: as root on Linux, only in
// folders nobody else can write; never over a catalogue another user put in
// its place, nor beside a journal of theirs that SQLite would take in.
QString folderProblemFor(const QString &given, const QString &target);

// Gives the new file at `path` the owner and group of the catalogue at
// `target` (a new catalogue: this user's), readable by them only. Empty, or
// why not, for a person to read.
QString keepAccess(const QString &path, const QString &target);

// Makes the new file durable and puts it in the place of `target` in one step:
// a lookup sees the old catalogue or the new one, never a mix or none. Empty,
// or why not.
QString replaceCatalogFile(const QString &path, const QString &target);
