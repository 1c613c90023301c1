#include "app/commandline.h"
#include "app/frmlumicador.h"
#include "app/networkreport.h"
#include "app/servicelog.h"
#include "app/settingsplaces.h"
#include "app/setupaccount.h"
#include "app/setupcheck.h"
#include "base/consoletext.h"
#include "base/desktopapplication.h"
#include "base/display.h"
#include "base/librarysearch.h"
#include "link/ulmexlpt.h"
#include "osservice/servicemanager.h"
#include "osservice/stoprequest.h"
#include "registro/eventlog.h"
#include "registro/eventos.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

const QString name = QStringLiteral("lumicador");

// Help, the version, or why the program does not start; a bad settings file
// is told in a dialog too where a window can be shown, since a program
// started from a menu or at login has nobody reading its standard error (but
// never by a service, whose dialog nobody would close: a service writes it
// into its log).
int endWithout(const CommandLine &line, int &argc, char **argv)
{
    printText(stdout, line.output);
    if (line.error.isEmpty())
        return line.exitCode;
    printText(stderr, line.error + u'\n');
    if (line.servico) // nobody reads a service's standard error
        EventLog::atLogPlace()->write(Evento::naoIniciou(line.error));
    if (line.errorInSettingsFile && !line.servico && displayAvailable()) {
        QApplication app(argc, argv);
        setUpDesktopApplication(app, name);
        QMessageBox::critical(nullptr, QStringLiteral("Lumicador de Preços"),
                              line.error + QApplication::translate("main", "\n\nO Lumicador não foi iniciado."));
    }
    return line.exitCode;
}

// The setup checked as the installed start would use it; 0 when all is well.
int verify(const CommandLine &line, const SetupAccount &account)
{
    const QList<SetupLine> lines = checkSetup(line, UlmexLpt::defaultCandidates(), account);
    printText(stdout, checklist(lines));
    return std::all_of(lines.begin(), lines.end(), [](const SetupLine &checked) { return checked.ok; }) ? 0 : 1;
}

// Serves the terminals until "Sair", the system's stop, or (as a service) a
// start that was refused; the program's exit status.
int serve(const CommandLine &line, int &argc, char **argv, ServiceManagerLink *manager)
{
    // As a service, nothing is drawn: the window exists, unseen.
    if (line.servico)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    setUpDesktopApplication(app, name);

    // Closing the window, by "Sair" or from its frame, takes its timers with it
    // at once; the program ends with its last window.
    auto *window = new FrmLumicador;
    window->setAttribute(Qt::WA_DeleteOnClose);
    line.applyTo(*window);
    std::unique_ptr<EventLog> log;
    if (line.forAStore()) {
        log = EventLog::atLogPlace();
        logServiceEvents(*window, *log, line.settings.loja.value_or(QString()));
    }
    std::unique_ptr<NetworkReporter> report;
    if (line.networkReport())
        report = reportToTheHeadOffice(*window, *line.settings.loja);
    if (line.servico) {
        // Nobody would see the error: the service manager is told instead,
        // and starts the program again later.
        QObject::connect(window, &FrmLumicador::inicioRecusado, &app, [](const QString &why) {
            printText(stderr, why + u'\n');
            QCoreApplication::exit(1);
        });
    } else {
        window->show();
    }
    // Asked to end (systemd's stop, kill, Ctrl+C, the Windows service
    // manager's stop): as at "Sair". Unseen as a service, the window's closing
    // does not end the program by itself.
    const auto stop = [window] {
        window->close();
        QCoreApplication::quit();
    };
    onStopRequest(window, stop);
    if (manager)
        manager->onStop(window, stop);
    if (line.iniciar())
        QTimer::singleShot(0, &window->BtIniciar, &QPushButton::click);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    restrictLibrarySearch(); // before anything is loaded by name
    CommandLine line;
    int verified = -1;
    withConsoleApplication(argc, argv, name, [&] {
        line = CommandLine::load(QCoreApplication::arguments(), settingsPlaces());
        if (!line.verificar)
            return;
        // Checked with the files of the account the installed start runs as.
        const SetupAccount account = line.config ? SetupAccount{} : SetupAccount::ofInstalledStart();
        if (!account.account.isEmpty())
            line = CommandLine::load(QCoreApplication::arguments(), account.settingsPlaces);
        if (line.run || line.errorInSettingsFile)
            verified = verify(line, account);
    });
    // Started by the service manager, the program tells it how it ended, also
    // when it could not start (a bad settings file).
    std::unique_ptr<ServiceManagerLink> manager;
    if (line.servico)
        manager = std::make_unique<ServiceManagerLink>();
    const int status = verified >= 0 ? verified
                       : line.run    ? serve(line, argc, argv, manager.get())
                                     : endWithout(line, argc, argv);
    if (manager)
        manager->ended(status);
    return status;
}
