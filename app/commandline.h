#pragma once

#include "app/settings.h"
#include "catalogo/consulta/scalelabel.h"
#include "voz/terminalvoices.h"

#include <QString>
#include <QStringList>

#include <optional>

class FrmLumicador;

// What the program's command line asks for: help or the version (printed, then
// the program ends), a usage error (exit code 2, no window), or the window with
// some initial texts, a catalogue, and the service started at once; or the
// service without a window.
struct CommandLine
{
    bool run = true; // false: print `output` or `error` and end with `exitCode`
    int exitCode = 0;
    QString output;                   // for stdout
    QString error;                    // for stderr
    bool errorInSettingsFile = false; // worth a dialog where one can be shown

    Settings settings;             // from the command line, then from the settings files
    std::optional<QString> config; // --config: the one settings file to read
    QStringList placesLookedAt;    // where settings files were looked for
    QStringList settingsFilesRead;
    bool settingsFromFiles = false; // a file read set something (one all comments sets nothing)
    bool servico = false;           // run as a service: no window, start at once
    bool verificar = false;         // check the setup, print a checklist, and end

    static CommandLine parse(const QStringList &arguments);

    // Parses, then reads the file --config names or, without it, those of
    // `places` that exist (later ones win); the command line wins over them all.
    static CommandLine load(const QStringList &arguments, const QStringList &places);

    bool iniciar() const { return servico || settings.iniciar.value_or(false); }
    // Set up to serve a store: with a catalogue, or from a settings file. The
    // program then keeps a log, and the terminals say when they are not served.
    bool forAStore() const { return settings.catalogo || settingsFromFiles; }
    // Whether the store reports its lookups to the head office's server.
    bool networkReport() const { return settings.relatorioRede.value_or(QString()) == u"sim"; }
    // voz = sim: the terminals speak their answers, where and as loud as set.
    bool voice() const;
    VoiceSettings voiceSettings() const;
    // How old the local copy may be, as set or by default.
    int copyMaxAgeDays() const;

    // How scale labels are read: the layout set, the usual one, or none.
    std::optional<ScaleLabelLayout> labels;

    // The initial texts and the catalogue; the boxes not named keep theirs.
    void applyTo(FrmLumicador &window) const;

private:
    void readSettingsFiles(const QStringList &places);
    void readLabelLayout();
    void checkLocalCopy();
    void checkNetworkReport();
    void checkVoice();
    void refuse(const QString &why);
};
