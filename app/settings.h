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
    std::optional<QString> porta, timeout, mensagem1, mensagem2, foraDeServico, catalogo, etiqueta,
        etiquetaArredondamento, copiaLocal, copiaIdadeMaxima, loja, cartao, relatorioRede, vozSaida, vozSaida0,
        vozSaida1, vozVolume;
    std::optional<bool> iniciar, voz;

    // This one, with what it leaves unset taken from `under`.
    Settings over(const Settings &under) const;
    bool isEmpty() const;
};

// A setting that holds a text: its name (the option's and the settings file's
// key), what it is for, the name of its value in the help, and, for a value
// of a set form, what reads it: it writes the value in the form the window
// takes and returns what is wrong with it, empty when it is good.
struct TextSetting
{
    const char *name;
    const char *description;
    const char *valueName;
    std::optional<QString> Settings::*member;
    QString (*read)(QString &value) = nullptr;

    // What is wrong with the value as given, empty when it is good; a value of
    // a set form is rewritten in the form the window takes.
    QString check(QString &value) const { return read ? read(value) : QString(); }
};

// The port as technicians write it: 378, 0x378 or 378h, a hexadecimal number
// from 1 to FFFF, written back as its digits.
QString readPort(QString &value);
// The driver's timeout in milliseconds: 500, or 500ms, written back as 500.
QString readTimeout(QString &value);
// An idle message: text only, never a control character the terminal would
// take for a command.
QString readMessage(QString &value);
// The local copy's largest age in days: 7, written back as 7.
QString readDays(QString &value);
// A store's code: 1 to 20 letters, digits, - or _.
QString readStore(QString &value);
// sim or não (nao), written back as sim or nao.
QString readYesNo(QString &value);
QString readRounding(QString &value);
QString readCardName(QString &value);
// A sound output as the system names it: printable, 1 to 100 characters.
QString readSoundOutput(QString &value);
// The voice's volume, 0 to 100: one for both terminals ("80"), or terminal 0's
// and terminal 1's ("80 60"), written back as two.
QString readVolume(QString &value);

std::span<const TextSetting> textSettings();

// A setting that is on or off: an option without a value, sim or não in a
// settings file.
struct SwitchSetting
{
    const char *name;
    const char *description;
    std::optional<bool> Settings::*member;
};

std::span<const SwitchSetting> switchSettings();

// The names of every setting, for messages.
QStringList settingNames();
