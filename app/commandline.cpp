#include "commandline.h"

#include "frmlumicador.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(tr("Atende até dois terminais de consulta de preço numa porta LPT."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption porta(QStringLiteral("porta"), tr("Texto inicial da porta LPT, em hexadecimal (378)."),
                                   tr("porta"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), tr("Texto inicial do TimeOut do driver (500)."),
                                     tr("timeout"));
    const QCommandLineOption mensagem1(QStringLiteral("mensagem1"), tr("Texto inicial da Mensagem 1."), tr("texto"));
    const QCommandLineOption mensagem2(QStringLiteral("mensagem2"), tr("Texto inicial da Mensagem 2."), tr("texto"));
    const QCommandLineOption catalogo(
        QStringLiteral("catalogo"),
        tr("Catálogo de produtos de onde vêm descrição e preço: um arquivo SQLite, "
           "ou postgresql://[usuário@]servidor[:porta]/banco (a senha vem de ~/.pgpass)."),
        tr("catálogo"));
    const QCommandLineOption iniciar(QStringLiteral("iniciar"),
                                     tr("Inicia o serviço assim que a janela abre (para começar a atender no login)."));
    parser.addOptions({porta, timeout, mensagem1, mensagem2, catalogo, iniciar});

    CommandLine line;
    if (!parser.parse(arguments)) {
        line.run = false;
        line.exitCode = 2;
        line.error = parser.errorText() + u'\n' + tr("Use --help para ver as opções.");
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.run = false;
        line.exitCode = 2;
        line.error = tr("Argumento inesperado: %1").arg(parser.positionalArguments().first()) + u'\n'
                     + tr("Use --help para ver as opções.");
        return line;
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        line.run = false;
        line.output = parser.isSet(help) ? parser.helpText()
                                         : QCoreApplication::applicationName() + u' '
                                               + QCoreApplication::applicationVersion() + u'\n';
        return line;
    }
    auto valueOf = [&parser](const QCommandLineOption &option) {
        return parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt;
    };
    line.porta = valueOf(porta);
    line.timeout = valueOf(timeout);
    line.mensagem1 = valueOf(mensagem1);
    line.mensagem2 = valueOf(mensagem2);
    line.catalogo = valueOf(catalogo);
    line.iniciar = parser.isSet(iniciar);
    return line;
}

void CommandLine::applyTo(FrmLumicador &window) const
{
    const std::pair<const std::optional<QString> &, QLineEdit &> boxes[] = {
        {porta, window.VPorta}, {timeout, window.VTimeout}, {mensagem1, window.VMsg1}, {mensagem2, window.VMsg2}};
    for (const auto &[text, box] : boxes) {
        if (text)
            box.setText(*text);
    }
    if (catalogo)
        window.usaCatalogo(*catalogo);
}
