#include "frmlumicador.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumicador"));
    QApplication::setApplicationVersion(QStringLiteral(LUMICADOR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QApplication::translate("main", "Atende até dois terminais de consulta de preço numa porta LPT."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption catalogOption(
        QStringLiteral("catalogo"),
        QApplication::translate("main", "Catálogo de produtos de onde vêm descrição e preço: um arquivo SQLite, "
                                        "ou postgresql://[usuário@]servidor[:porta]/banco (a senha vem de ~/.pgpass)."),
        QApplication::translate("main", "catálogo"));
    parser.addOption(catalogOption);
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(parser.errorText()),
                     qPrintable(QApplication::translate("main", "Use --help para ver as opções.")));
        return 2;
    }
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (parser.isSet(versionOption))
        parser.showVersion();

    // Closing the window, by "Sair" or from its frame, takes its timers with it
    // at once; the program ends with its last window.
    auto *window = new FrmLumicador;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (parser.isSet(catalogOption))
        window->usaCatalogo(parser.value(catalogOption));
    window->show();
    return app.exec();
}
