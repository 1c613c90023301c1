#pragma once

#include "app/settings.h"

#include <QByteArray>
#include <QString>

// A settings file: one setting a line, `name = value`, in UTF-8; blank lines
// and lines starting with # are skipped. A value is taken as written, blanks
// around it dropped; in double quotes it keeps them ("  Bem-vindo  ").
// A switch (`iniciar`, `voz`) is sim or não. The names are the command line's options.
struct SettingsFile
{
    Settings settings;
    QString error; // the first bad line, by file name and line number

    static constexpr qint64 MaxBytes = 64 * 1024;

    // `name` names the file in messages.
    static SettingsFile parse(const QString &name, const QByteArray &contents);
    static SettingsFile read(const QString &path);
};
