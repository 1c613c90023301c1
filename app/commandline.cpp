/*
 * Builds the program's settings from the command line and the settings files, and hands them to
 * the window. parse() reads the arguments alone; load() then merges the files beneath them and
 * runs the checks that need several settings at once. Each stage may call refuse(), which clears
 * run, and load() skips the remaining stages once run is false. applyTo() writes the merged result
 * into the window's boxes and sets up its catalogue before its voice.
 */
#include "commandline.h"

#include "app/frmlumicador.h"
#include "app/settingsfile.h"
#include "catalogo/conexao/catalogsource.h"
#include "catalogo/conexao/passwordfile.h"
#include "voz/engineplace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <vector>

namespace {

// CommandLine is a plain struct without Qt's own tr(), so the translation context is named here.
QString tr(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

QString seeHelp()
{
    return u'\n' + tr("Use --help para ver as opções.");
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(tr("Atende até dois terminais de consulta de preço numa porta LPT."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Filled in the order of textSettings(): entry i here must stay the option of setting i,
    // because the loop that reads the values pairs them by index.
    std::vector<QCommandLineOption> texts;
    for (const TextSetting &setting : textSettings()) {
        QString description = tr(setting.description);
        if (description.contains(u"%1")) // where the catalogue's password comes from
            description = description.arg(passwordFileName());
        texts.emplace_back(QString::fromLatin1(setting.name), description, tr(setting.valueName));
        parser.addOption(texts.back());
    }
    // Kept in step with switchSettings() in the same way.
    std::vector<QCommandLineOption> switches;
    for (const SwitchSetting &setting : switchSettings()) {
        switches.emplace_back(QString::fromLatin1(setting.name), tr(setting.description));
        parser.addOption(switches.back());
    }
    const QCommandLineOption config(QStringLiteral("config"),
                                    tr("Lê as configurações deste arquivo, e não de lumicador.conf nas pastas "
                                       "de configuração do sistema e do usuário. As opções da linha de comando "
                                       "valem sobre as do arquivo."),
                                    tr("arquivo"));
    const QCommandLineOption servico(QStringLiteral("servico"),
                                     tr("Atende sem janela, como serviço do sistema: inicia logo, e termina com "
                                        "código 1 se o serviço não puder ser iniciado."));
    const QCommandLineOption verificar(QStringLiteral("verificar"),
                                       tr("Verifica a instalação como o serviço a usaria (configurações, driver, "
                                          "porta, catálogo, cópia local, registro, início no login), sem iniciar o "
                                          "serviço nem abrir janela, e mostra o que corrigir. Termina com código 0 "
                                          "quando está tudo certo, 1 quando não."));
    parser.addOptions({config, servico, verificar});

    CommandLine line;
    // Returns false for an unknown option or a missing value, and errorText() then says which.
    if (!parser.parse(arguments)) {
        line.refuse(parser.errorText() + seeHelp());
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.refuse(tr("Argumento inesperado: %1").arg(parser.positionalArguments().first()) + seeHelp());
        return line;
    }
    // Answered before the values are checked, so a bad value beside the help option still prints
    // help. The exit code stays 0, and help wins when both options are given.
    if (parser.isSet(help) || parser.isSet(version)) {
        line.run = false;
        line.output = parser.isSet(help)
                          ? parser.helpText()
                          : QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
        return line;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!parser.isSet(texts[i]))
            continue;
        const TextSetting &setting = textSettings()[i];
        QString value = parser.value(texts[i]);
        // The first value that fails its check ends the parse; settings before it are already
        // stored, but run is false by then.
        if (const QString problem = setting.check(value); !problem.isEmpty()) {
            line.refuse(QStringLiteral("--%1: %2.").arg(QLatin1String(setting.name), problem) + seeHelp());
            return line;
        }
        line.settings.*setting.member = value;
    }
    // A switch can only turn its setting on. One not given is left unset, so a settings file can
    // still decide it.
    for (size_t i = 0; i < switches.size(); ++i) {
        if (parser.isSet(switches[i]))
            line.settings.*switchSettings()[i].member = true;
    }
    if (parser.isSet(config))
        line.config = parser.value(config);
    line.servico = parser.isSet(servico);
    line.verificar = parser.isSet(verificar);
    return line;
}

// The files come first because the later checks look at merged settings: the catalogue may be
// named in a file and the local copy on the command line. Testing run before each step keeps the
// first refusal's message from being replaced by a later one.
CommandLine CommandLine::load(const QStringList &arguments, const QStringList &places)
{
    CommandLine line = parse(arguments);
    if (line.run)
        line.readSettingsFiles(line.config ? QStringList{*line.config} : places);
    if (line.run)
        line.readLabelLayout();
    if (line.run)
        line.checkLocalCopy();
    if (line.run)
        line.checkNetworkReport();
    if (line.run)
        line.checkVoice();
    return line;
}

// A local copy is of a catalogue on a server.
void CommandLine::checkLocalCopy()
{
    // Passes when no copy is asked for; otherwise a catalogue must be set and be of the PostgreSQL
    // kind. The catalogue is tested before it is dereferenced.
    if (!settings.copiaLocal
        || (settings.catalogo && CatalogSource::parse(*settings.catalogo).kind == CatalogSource::Kind::PostgreSQL))
        return;
    refuse(tr("copia-local: a cópia local é de um catálogo num servidor (--catalogo postgresql://...).") + seeHelp());
    // The merged settings do not tell where a value came from, so the error counts as a file's as
    // soon as one file was read.
    errorInSettingsFile = !settingsFilesRead.isEmpty();
}

// A store reports to its catalogue's server, under its code.
void CommandLine::checkNetworkReport()
{
    // Both the store code and a PostgreSQL catalogue are needed; lacking either one refuses the
    // start.
    if (!networkReport()
        || (settings.loja && settings.catalogo
            && CatalogSource::parse(*settings.catalogo).kind == CatalogSource::Kind::PostgreSQL))
        return;
    refuse(tr("relatorio-rede: o relatório vai ao servidor do catálogo, com o código da loja "
              "(--catalogo postgresql://... e --loja).")
           + seeHelp());
    errorInSettingsFile = !settingsFilesRead.isEmpty();
}

// The voice says a catalogue's answers.
void CommandLine::checkVoice()
{
    // Any kind of catalogue will do here, unlike for the copy and the report.
    if (!voice() || settings.catalogo)
        return;
    refuse(tr("voz: os terminais falam as respostas de um catálogo (--catalogo).") + seeHelp());
    errorInSettingsFile = !settingsFilesRead.isEmpty();
}

bool CommandLine::voice() const
{
    return settings.voz.value_or(false);
}

VoiceSettings CommandLine::voiceSettings() const
{
    VoiceSettings voice;
    voice.program = speechProgram();
    voice.outputs = {settings.vozSaida0.value_or(QString()), settings.vozSaida1.value_or(QString())};
    voice.sharedOutput = settings.vozSaida.value_or(QString());
    // The two volumes are one text split at a single space: "80 60" gives 80 to the first output
    // and 60 to the second. When unset, the defaults of VoiceSettings stay.
    if (settings.vozVolume) {
        const QStringList volumes = settings.vozVolume->split(u' ');
        voice.volume = {volumes.value(0).toInt(), volumes.value(1).toInt()};
    }
    return voice;
}

void CommandLine::readLabelLayout()
{
    // fromSetting() fills labels or problem through its arguments, and its result says which way
    // it went.
    if (QString problem; !ScaleLabelLayout::fromSetting(settings.etiqueta, labels, problem)) {
        refuse(tr("etiqueta: %1.").arg(problem) + seeHelp());
        errorInSettingsFile = !settingsFilesRead.isEmpty();
    }
    // Rounding is a separate setting applied to the finished layout. Without a layout it has no
    // effect, and any value but "truncar" keeps the layout's own rounding.
    if (labels && settings.etiquetaArredondamento == u"truncar")
        labels->setRounding(ScaleLabelLayout::Rounding::Down);
}

// Each file is laid over those before it, then the command line over them all. If the first file
// sets porta to 378 and the second to 278, 278 remains, unless the command line gives its own.
void CommandLine::readSettingsFiles(const QStringList &places)
{
    placesLookedAt = places;
    Settings fromFiles;
    for (const QString &place : places) {
        // A missing file among the usual places is skipped, but one named by --config is still
        // passed to read().
        if (!config && !QFileInfo::exists(place))
            continue;
        const SettingsFile file = SettingsFile::read(place);
        if (!file.error.isEmpty()) {
            // Returns before the merge, so after a file error settings hold the command line's
            // values alone.
            refuse(file.error);
            errorInSettingsFile = true;
            return;
        }
        fromFiles = file.settings.over(fromFiles);
        settingsFilesRead << place;
        settingsFromFiles = settingsFromFiles || !file.settings.isEmpty();
    }
    settings = settings.over(fromFiles);
}

// Only records the refusal; the caller must return or test run itself. A second call would
// overwrite the first message.
void CommandLine::refuse(const QString &why)
{
    run = false;
    exitCode = 2;
    error = why;
}

void CommandLine::applyTo(FrmLumicador &window) const
{
    // The pairs hold references, so setText() below reaches the window's own boxes and no setting
    // is copied.
    const std::pair<const std::optional<QString> &, QLineEdit &> boxes[] = {{settings.porta, window.VPorta},
                                                                            {settings.timeout, window.VTimeout},
                                                                            {settings.mensagem1, window.VMsg1},
                                                                            {settings.mensagem2, window.VMsg2}};
    for (const auto &[text, box] : boxes) {
        if (text)
            box.setText(*text);
    }
    // For other uses the window keeps the text it already has.
    if (forAStore())
        window.ForaDeServico = settings.foraDeServico.value_or(QStringLiteral("Fora de servico"));
    // A start at login that fails is tried again.
    window.novaTentativa.enabled = settings.iniciar.value_or(false) && !servico;
    if (settings.catalogo)
        window.usaCatalogo(*settings.catalogo, labels, settings.copiaLocal.value_or(QString()), copyMaxAgeDays(),
                           settings.loja.value_or(QString()), settings.cartao.value_or(DefaultCardName));
    // Must follow usaCatalogo(), which creates the catalogue object that usaVoz() dereferences
    // without a test.
    if (settings.catalogo && voice())
        window.usaVoz(voiceSettings());
}

int CommandLine::copyMaxAgeDays() const
{
    return settings.copiaIdadeMaxima ? settings.copiaIdadeMaxima->toInt() : PriceLookups::CopyMaxAgeDays;
}
