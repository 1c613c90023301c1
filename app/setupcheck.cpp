/*
 * Builds the setup checklist, each check giving one or more SetupLine values, or none where the
 * feature is not in use. checkSetup() runs the checks in the order they are printed, and
 * checklist() turns the lines into text and counts the failures. The checks use the program's own
 * classes for the driver, port, catalogue and voice, so they touch the real resources: the port is
 * taken for a moment and the log folder may be created. A SetupAccount with a name switches the
 * log check to the service's folder.
 */
#include "setupcheck.h"

#include "app/commandline.h"
#include "app/setupaccount.h"
#include "base/runningprocess.h"
#include "catalogo/conexao/passwordfile.h"
#include "catalogo/consulta/productcatalog.h"
#include "catalogo/copia/copystamp.h"
#include "catalogo/copia/localcopy.h"
#include "link/portlock.h"
#include "link/ulmexlpt.h"
#include "osservice/installedservice.h"
#include "osservice/startatlogin.h"
#include "registro/logplace.h"
#include "voz/voicecheck.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SetupCheck", text);
}

QString when(const QDateTime &at)
{
    return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

SetupLine settingsFiles(const CommandLine &line, const QStringList &places, const SetupAccount &account)
{
    const QString subject = account.account.isEmpty() ? tr("configurações")
                                                      : tr("configurações do serviço (%1)").arg(account.account);
    // A bad file comes first, since its error says more than the list of files read. Having no
    // file at all is not a failure.
    if (line.errorInSettingsFile)
        return {false, subject, line.error};
    if (line.settingsFilesRead.isEmpty())
        return {true, subject,
                tr("nenhum arquivo (procurados: %1); valem as opções e os valores da janela")
                    .arg(QDir::toNativeSeparators(places.join(QStringLiteral(", "))))};
    const QString files = QDir::toNativeSeparators(line.settingsFilesRead.join(QStringLiteral(", depois ")));
    return {true, subject,
            line.settingsFilesRead.size() == 1 ? tr("lidas de %1").arg(files)
                                               : tr("lidas de %1 (o último vale sobre os anteriores)").arg(files)};
}

SetupLine driver(const QStringList &candidates)
{
    // Loads the library for real, so a file that exists but can't be loaded is reported with the
    // loader's own reason.
    UlmexLpt library(candidates);
    if (!library.load())
        return {false, tr("driver"), library.errorString()};
    const QString width = library.throughBridge() ? tr("32 bits, pela ponte lumicador-ponte")
                                                  : tr("%1 bits").arg(QSysInfo::WordSize);
    return {true, tr("driver"), QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(library.fileName()), width)};
}

// Whether `program` is this installation's: this very file, or its other
// build beside it (lumicador.com, for a console, beside lumicador.exe).
bool ofThisInstallation(const QString &program)
{
    const QFileInfo self(QCoreApplication::applicationFilePath()), other(program);
    // The second test needs both the same folder and the same name without its last suffix, in any
    // letter case. An empty program, as when none was found, can't match through its folder.
    return sameProgramFile(program, self.filePath())
           || (!program.isEmpty() && sameProgramFile(other.absolutePath(), self.absolutePath())
               && other.completeBaseName().compare(self.completeBaseName(), Qt::CaseInsensitive) == 0);
}

// Who serves a port this program could not take, when it is this very
// program, installed here: the service, or a start at logon. Empty otherwise.
QString servedByThisProgram(qint64 holder)
{
    const InstalledService service = InstalledService::find();
    // A holder of 0 means the process is not known; a running service of this installation is then
    // taken to be the one. A known holder must be the service's own process.
    if (service.process != 0 && (holder == 0 || holder == service.process) && ofThisInstallation(service.program))
        return tr("servida pelo serviço Lumicador, processo %1").arg(service.process);
    if (holder != 0 && ofThisInstallation(RunningProcess::find(holder).program))
        return tr("servida por este Lumicador, processo %1").arg(holder);
    return {};
}

SetupLine port(const Settings &settings)
{
    // The text is hexadecimal without a prefix: "378" read in base 16 is 888. readPort() keeps it
    // from 1 to FFFF, so the cast to quint16 loses nothing.
    const QString number = settings.porta.value_or(QStringLiteral("378"));
    const QString subject = tr("porta %1").arg(number.toUpper());
    PortLock lock;
    // take() returns the reason it failed, empty when the port was taken. A port held by this same
    // program counts as ok, since that is the installed setup at work.
    if (const QString taken = lock.take(static_cast<quint16>(number.toUInt(nullptr, 16))); !taken.isEmpty()) {
        const QString served = servedByThisProgram(lock.holder());
        return served.isEmpty() ? SetupLine{false, subject, taken} : SetupLine{true, subject, served};
    }
    // The lock was only a probe; it is given back so that the port is free for a start.
    lock.release();
    return {true, subject, tr("livre")};
}

// A server's route, its connection, and what the login may do.
SetupLine server(const ProductCatalog::ServerFacts &facts)
{
    const QString route = facts.throughPooler ? tr("por um pooler (porta %1)").arg(facts.port)
                                              : tr("direto ao servidor (porta %1)").arg(facts.port);
    // One line is given per server, and the unchecked certificate comes before the login's rights.
    // A server with both problems shows the second only once the first is mended.
    if (!facts.serverChecked)
        return {false, tr("servidor"),
                tr("%1, %2, pela rede sem conferir o certificado do servidor (sslmode=%3): qualquer um no caminho "
                   "pode ler as consultas ou se passar pelo servidor; use sslmode=verify-full na URL e o CA da rede "
                   "em sslrootcert (ou %4)")
                    .arg(route, facts.transport, facts.sslMode, caFileName())};
    if (facts.mayWrite)
        return {false, tr("servidor"),
                tr("%1, %2; este login pode alterar o catálogo: dê às lojas um login que só lê "
                   "(GRANT SELECT ON produtos), como no roteiro da rede")
                    .arg(route, facts.transport)};
    return {true, tr("servidor"), tr("%1, %2; este login só lê o catálogo").arg(route, facts.transport)};
}

// The catalogue, read as at "Inicia"; a server's connection and rights too.
QList<SetupLine> catalogue(const CommandLine &line)
{
    const QString subject = tr("catálogo");
    // Running without a catalogue is a valid setup, so this line is ok.
    if (!line.settings.catalogo)
        return {{true, subject, tr("nenhum: o visor mostra o código e \"Preco Item\"")}};
    ProductCatalog catalog(*line.settings.catalogo, nullptr, line.labels);
    const CatalogCheck checked = catalog.check();
    // A catalogue that can't be read ends the check here: the summary and the server's facts below
    // are asked for only after a good check.
    if (!checked.problem.isEmpty())
        return {{false, subject, checked.problem}};
    // The count is written the Brazilian way, so 12345 products read as 12.345.
    const CatalogSummary summary = catalog.summary();
    QString said = (summary.products == 1 ? tr("%1 produto") : tr("%1 produtos"))
                       .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(summary.products));
    if (summary.updated.isValid())
        said += tr(", importado em %1").arg(when(summary.updated));
    // A warning is added to the text but leaves the line ok, so it does not count as a problem in
    // the checklist.
    if (!checked.warning.isEmpty())
        said += QStringLiteral("; ") + checked.warning;
    QList<SetupLine> lines{{true, subject, said}};
    if (const std::optional<ProductCatalog::ServerFacts> facts = catalog.serverFacts())
        lines.append(server(*facts));
    return lines;
}

QList<SetupLine> localCopy(const CommandLine &line)
{
    // No line at all when no copy is configured, unlike the catalogue, which says that there is
    // none.
    if (!line.settings.copiaLocal)
        return {};
    const QString subject = tr("cópia local");
    const QString &file = *line.settings.copiaLocal;
    if (const QString problem = LocalCopy::folderProblem(file); !problem.isEmpty())
        return {{false, subject, problem}};
    const CopyStamp stamp = CopyStamp::of(file);
    const QDateTime checked = stamp.checked;
    // Without a valid date the copy has not been made yet. This is ok, because starting the
    // service makes it.
    if (!checked.isValid())
        return {{true, subject, tr("%1 ainda não foi feita; é feita ao iniciar").arg(QDir::toNativeSeparators(file))}};
    // The limit applies to the date of the last check kept in the stamp. An older copy is a
    // failure because it would not answer when the server is out of reach.
    const int maxDays = line.copyMaxAgeDays();
    if (stamp.olderThan(maxDays))
        return {{false, subject,
                 tr("%1 é de %2, mais velha que %3 dias: não responde; inicie com o servidor ao alcance para "
                    "renová-la")
                     .arg(QDir::toNativeSeparators(file), when(checked))
                     .arg(maxDays)}};
    return {{true, subject, tr("%1, de %2").arg(QDir::toNativeSeparators(file), when(checked))}};
}

// The installed service's log folder, which its own account makes.
SetupLine serviceLogFolder(const SetupAccount &account)
{
    const QString subject = tr("registro do serviço (%1)").arg(account.account);
    const QString folder = QDir::toNativeSeparators(account.logFolder);
    const QFileInfo found(account.logFolder);
    // Only a file standing where the folder belongs is an error. The folder is neither created nor
    // tested for writing here, since this user's rights say nothing of the service account's.
    if (found.exists() && !found.isDir())
        return {false, subject, tr("%1 não é uma pasta: apague o arquivo, e o serviço cria a pasta").arg(folder)};
    return {true, subject, found.exists() ? folder : tr("%1 (ainda não existe: o serviço a cria)").arg(folder)};
}

SetupLine logFolder(const SetupAccount &account)
{
    if (!account.account.isEmpty())
        return serviceLogFolder(account);
    const QString subject = tr("registro");
    const LogPlace place = LogPlace::find();
    if (place.toStandardError)
        return {true, subject, tr("no journal do systemd")};
    // The result of mkpath() is not looked at because the test below covers it: a folder that
    // could not be made is not a directory.
    QDir().mkpath(place.folder);
    const QFileInfo folder(place.folder);
    if (!folder.isDir() || !folder.isWritable())
        return {false, subject,
                tr("este usuário não pode gravar em %1: faça dele o dono da pasta")
                    .arg(QDir::toNativeSeparators(place.folder))};
    return {true, subject, QDir::toNativeSeparators(place.folder)};
}

SetupLine startAtLogin()
{
    const StartAtLogin found = StartAtLogin::find();
    // An empty how means that no way of starting at login was found; otherwise it is the text that
    // describes the one found.
    if (found.how.isEmpty())
        return {false, tr("início"), tr("nada inicia o Lumicador no login: %1").arg(StartAtLogin::hint())};
    return {true, tr("início"), found.how};
}

// With a voice: the engine, and where each terminal is heard.
QList<SetupLine> voice(const CommandLine &line)
{
    if (!line.voice())
        return {};
    const VoiceSettings settings = line.voiceSettings();
    const QString engine = engineProblem(settings.program);
    QList<SetupLine> lines{
        engine.isEmpty()
            ? SetupLine{true, tr("voz"), tr("o sintetizador %1 fala com a voz pt-br").arg(settings.program)}
            : SetupLine{false, tr("voz"), engine}};
    // The outputs are checked even when the engine failed, so one run shows what is wrong with
    // both. Each terminal gets its own line, with the problem after the place where it is heard.
    for (int t = 0; t < TerminalVoices::Terminals; ++t) {
        const QString where = tr("terminal %1 %2").arg(t).arg(settings.whereHeard(t));
        const QString problem = outputProblem(settings.deviceOf(t));
        lines << SetupLine{problem.isEmpty(), tr("voz"),
                           problem.isEmpty() ? where : where + QStringLiteral(": ") + problem};
    }
    return lines;
}

} // namespace

// The password file must be in the environment before catalogue() connects, because the PostgreSQL
// client library reads PGPASSFILE at that time. A value already set wins. The variable stays set
// for the rest of the process.
QList<SetupLine> checkSetup(const CommandLine &line, const QStringList &driverCandidates, const SetupAccount &account)
{
    // The server's password as the installed start reads it.
    if (!account.passwordFile.isEmpty() && !qEnvironmentVariableIsSet("PGPASSFILE"))
        qputenv("PGPASSFILE", QDir::toNativeSeparators(account.passwordFile).toLocal8Bit());
    QList<SetupLine> lines{settingsFiles(line, line.placesLookedAt, account), driver(driverCandidates),
                           port(line.settings)};
    lines += catalogue(line);
    lines += localCopy(line);
    lines += voice(line);
    lines << logFolder(account) << startAtLogin();
    return lines;
}

QString checklist(const QList<SetupLine> &lines)
{
    QString text;
    qsizetype wrong = 0;
    for (const SetupLine &line : lines) {
        // Both marks are six characters wide, so the subjects line up: "ok    porta 378: livre"
        // under "ERRO  driver: ...".
        text += (line.ok ? QStringLiteral("ok    ") : QStringLiteral("ERRO  ")) + line.subject + QStringLiteral(": ")
                + line.said + u'\n';
        wrong += line.ok ? 0 : 1;
    }
    // The last word depends only on the count of lines that are not ok; an empty list therefore
    // ends in "Tudo certo."
    return text
           + (wrong == 0 ? tr("Tudo certo.\n")
                         : tr("%1 problema(s): corrija as linhas ERRO e verifique de novo.\n").arg(wrong));
}
