#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class FrmLumicador;

// What the program's command line asks for: help or the version (printed, then
// the program ends), a usage error (exit code 2, no window), or the window with
// some initial texts, a catalogue, and the service started at once.
struct CommandLine
{
    bool run = true;  // false: print `output` or `error` and end with `exitCode`
    int exitCode = 0;
    QString output;   // for stdout
    QString error;    // for stderr

    std::optional<QString> porta, timeout, mensagem1, mensagem2, catalogo;
    bool iniciar = false; // press "Inicia" once the window is shown

    static CommandLine parse(const QStringList &arguments);

    // The initial texts and the catalogue; the boxes not named keep theirs.
    void applyTo(FrmLumicador &window) const;
};
