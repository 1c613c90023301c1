#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// The settings the program starts with, from its command line and its
// settings files: the window's initial texts, the catalogue, and whether the
// service starts at once. Unset: as the window opens.
struct Settings
{
    std::optional<QString> porta, timeout, mensagem1, mensagem2, catalogo, etiqueta, copiaLocal;
    std::optional<bool> iniciar;

    // This one, with what it leaves unset taken from `under`.
    Settings over(const Settings &under) const;
};

// A setting that holds a text: its name (the option's and the settings file's
// key), what it is for, and the name of its value in the help.
struct TextSetting
{
    const char *name;
    const char *description;
    const char *valueName;
    std::optional<QString> Settings::*member;
};

std::span<const TextSetting> textSettings();

// The names of every setting, for messages.
QStringList settingNames();
