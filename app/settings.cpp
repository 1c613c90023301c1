/*
 * Defines the program's settings as two tables, one of settings with a text and one of switches,
 * and checks the texts. A table row ties a name and its help to a member of Settings and, for some
 * texts, to a reader. A reader returns an empty string when it accepts the value, which it may
 * rewrite into one plain form, or else the message to show. Merging, the emptiness test and the
 * list of names walk the same tables, so a new row is covered by all three.
 */
#include "settings.h"

#include "catalogo/consulta/lookup.h"
#include "catalogo/consulta/storeprices.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Translates under the "Settings" context, at the moment of the call; the help in the tables is
// marked under "CommandLine" instead.
QString tr(const char *text)
{
    return QCoreApplication::translate("Settings", text);
}

// QT_TRANSLATE_NOOP: the texts are translated where they are shown.
const TextSetting texts[] = {
    {"porta",
     QT_TRANSLATE_NOOP("CommandLine", "Texto inicial da porta LPT, em hexadecimal (378; 0x378 e 378h também valem)."),
     QT_TRANSLATE_NOOP("CommandLine", "porta"), &Settings::porta, readPort},
    {"timeout", QT_TRANSLATE_NOOP("CommandLine", "Texto inicial do TimeOut do driver, em milissegundos (500)."),
     QT_TRANSLATE_NOOP("CommandLine", "timeout"), &Settings::timeout, readTimeout},
    {"mensagem1", QT_TRANSLATE_NOOP("CommandLine", "Texto inicial da Mensagem 1."),
     QT_TRANSLATE_NOOP("CommandLine", "texto"), &Settings::mensagem1, readMessage},
    {"mensagem2", QT_TRANSLATE_NOOP("CommandLine", "Texto inicial da Mensagem 2."),
     QT_TRANSLATE_NOOP("CommandLine", "texto"), &Settings::mensagem2, readMessage},
    {"fora-de-servico",
     QT_TRANSLATE_NOOP("CommandLine", "Com um catálogo ou um arquivo de configurações, o que os visores mostram "
                                      "com o serviço parado (\"Fora de servico\"; vazio: deixa o visor como "
                                      "está)."),
     QT_TRANSLATE_NOOP("CommandLine", "texto"), &Settings::foraDeServico, readMessage},
    {"catalogo",
     QT_TRANSLATE_NOOP("CommandLine", "Catálogo de produtos de onde vêm descrição e preço: um arquivo SQLite, "
                                      "ou postgresql://[usuário@]servidor[:porta]/banco (a senha vem de %1)."),
     QT_TRANSLATE_NOOP("CommandLine", "catálogo"), &Settings::catalogo},
    {"etiqueta",
     QT_TRANSLATE_NOOP("CommandLine", "Formato das etiquetas de balança (códigos de 13 dígitos que começam com 2): "
                                      "2CCCCCCVVVVVD, o padrão, lê o código do item em C e o preço em V; "
                                      "20CCCCCPPPPPD, o peso em gramas em P; \"nenhuma\" não lê etiquetas."),
     QT_TRANSLATE_NOOP("CommandLine", "formato"), &Settings::etiqueta},
    {"etiqueta-arredondamento",
     QT_TRANSLATE_NOOP("CommandLine", "Como o preço de uma etiqueta de peso (peso vezes o preço do quilo) vai a "
                                      "centavos, como o caixa da loja o cobra: arredondar (meio centavo para cima, o "
                                      "padrão) ou truncar."),
     QT_TRANSLATE_NOOP("CommandLine", "modo"), &Settings::etiquetaArredondamento, readRounding},
    {"copia-local",
     QT_TRANSLATE_NOOP("CommandLine", "Com um catálogo postgresql://, uma cópia SQLite dele neste computador, "
                                      "renovada quando o catálogo muda, que responde quando o servidor não responde."),
     QT_TRANSLATE_NOOP("CommandLine", "arquivo"), &Settings::copiaLocal},
    {"copia-idade-maxima",
     QT_TRANSLATE_NOOP("CommandLine", "Idade máxima da cópia local, em dias (7): mais velha que isso, ela não "
                                      "responde, e o visor mostra \"Preco indisponivel\"."),
     QT_TRANSLATE_NOOP("CommandLine", "dias"), &Settings::copiaIdadeMaxima, readDays},
    {"loja",
     QT_TRANSLATE_NOOP("CommandLine", "Código desta loja na rede (letras, dígitos, - e _): com ele, os preços e as "
                                      "mensagens que o catálogo tem para a loja valem no lugar dos da rede."),
     QT_TRANSLATE_NOOP("CommandLine", "código"), &Settings::loja, readStore},
    {"cartao",
     QT_TRANSLATE_NOOP("CommandLine", "Nome do cartão (ou clube) da loja, como o visor o mostra ao lado do preço "
                                      "para quem o tem, no catálogo em preco_cartao_centavos (\"Cartao\")."),
     QT_TRANSLATE_NOOP("CommandLine", "nome"), &Settings::cartao, readCardName},
    {"relatorio-rede",
     QT_TRANSLATE_NOOP("CommandLine", "sim: com um catálogo postgresql:// e o código da loja, manda ao servidor, "
                                      "uma vez por minuto, as contagens de consultas e os códigos não cadastrados."),
     QT_TRANSLATE_NOOP("CommandLine", "sim|não"), &Settings::relatorioRede, readYesNo},
    {"voz-saida",
     QT_TRANSLATE_NOOP("CommandLine", "A saída de som estéreo dos dois terminais, o 0 no canal esquerdo e o 1 no "
                                      "direito (sem ela, a saída padrão)."),
     QT_TRANSLATE_NOOP("CommandLine", "saída"), &Settings::vozSaida, readSoundOutput},
    {"voz-saida-0",
     QT_TRANSLATE_NOOP("CommandLine", "A saída de som do terminal 0 (sem ela, o canal esquerdo da saída padrão)."),
     QT_TRANSLATE_NOOP("CommandLine", "saída"), &Settings::vozSaida0, readSoundOutput},
    {"voz-saida-1",
     QT_TRANSLATE_NOOP("CommandLine", "A saída de som do terminal 1 (sem ela, o canal direito da saída padrão)."),
     QT_TRANSLATE_NOOP("CommandLine", "saída"), &Settings::vozSaida1, readSoundOutput},
    {"voz-volume",
     QT_TRANSLATE_NOOP("CommandLine", "Volume da voz, de 0 a 100 (100): um para os dois terminais, ou o do "
                                      "terminal 0 e o do terminal 1 (80 60)."),
     QT_TRANSLATE_NOOP("CommandLine", "volume"), &Settings::vozVolume, readVolume},
};

// Switches have no reader. Their members are optional like those of the texts, so "not given"
// stays distinct from a given value, and merging depends on that.
const SwitchSetting switches[] = {
    {"iniciar",
     QT_TRANSLATE_NOOP("CommandLine", "Inicia o serviço assim que a janela abre (para começar a atender no login)."),
     &Settings::iniciar},
    {"voz",
     QT_TRANSLATE_NOOP("CommandLine", "Com um catálogo, cada terminal fala a resposta (descrição e preço) numa caixa "
                                      "de som ao lado dele, com o eSpeak NG."),
     &Settings::voz},
};

} // namespace

// Takes one to four hexadecimal digits, with a 0x before or an h after but not both, and leaves
// only the digits in `value`: 0x378 and 378h both become 378. Letter case and leading zeros stay
// as typed.
QString readPort(QString &value)
{
    static const QRegularExpression form(QStringLiteral("^(?:0x([0-9a-f]{1,4})|([0-9a-f]{1,4})h?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(value.trimmed());
    if (!match.hasMatch())
        return tr("porta é o endereço da porta LPT em hexadecimal, como 378 (0x378 e 378h também valem), "
                  "não \"%1\"")
            .arg(value);
    // Only one alternative of the form can match, and the group of the other is empty, so joining
    // them gives the digits whichever way they were written.
    const QString digits = match.captured(1) + match.captured(2);
    // Four digits at most cannot overflow, so a zero here really is a port of zero, also when
    // written 0000.
    if (digits.toUInt(nullptr, 16) == 0)
        return tr("a porta 0 não existe: dê o endereço da porta LPT, como 378");
    value = digits;
    return {};
}

// Drops the unit and the blanks around it: "500 ms" becomes 500. The form admits neither a sign
// nor a fraction, and at most five digits.
QString readTimeout(QString &value)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,5}) *(?:ms)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(value.trimmed());
    if (!match.hasMatch())
        return tr("timeout é em milissegundos, um número inteiro como 500 (500ms também vale), não \"%1\"").arg(value);
    value = match.captured(1);
    return {};
}

// Checks without rewriting: blanks at either end are kept, since they may place the text on the
// display. An empty text passes, and for fora-de-servico it has a meaning of its own.
QString readMessage(QString &value)
{
    // Iterating over a const view keeps the shared string from being copied.
    for (const QChar c : std::as_const(value)) {
        // Tabs and line breaks count as control characters too; a tab is reported as U+0009.
        if (c.category() == QChar::Other_Control)
            return tr("a mensagem tem um caractere de controle (U+%1), que o terminal tomaria por um comando: "
                      "escreva só texto")
                .arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return {};
}

// Leading zeros are skipped before the capture, so 007 becomes 7, while 0 alone fails because the
// first captured digit must be 1 to 9.
QString readDays(QString &value)
{
    static const QRegularExpression form(QStringLiteral("^0*([1-9][0-9]{0,3})$"));
    const QRegularExpressionMatch match = form.match(value.trimmed());
    if (!match.hasMatch())
        return tr("copia-idade-maxima é em dias, um número inteiro de 1 a 9999 como 7, não \"%1\"").arg(value);
    value = match.captured(1);
    return {};
}

// The code is trimmed before the check, so the form that was checked is the one stored, and the
// message quotes it trimmed as well.
QString readStore(QString &value)
{
    value = value.trimmed();
    if (StorePrices::isStoreCode(value))
        return {};
    return tr("loja é o código da loja na rede, de 1 a 20 letras, dígitos, - ou _ (como 12 ou SP-03), não \"%1\"")
        .arg(value);
}

QString readRounding(QString &value)
{
    const QString word = value.trimmed().toLower();
    if (word == u"arredondar" || word == u"truncar") {
        value = word;
        return {};
    }
    return tr("etiqueta-arredondamento é arredondar ou truncar, como o caixa da loja cobra, não \"%1\"").arg(value);
}

// The name goes through displayText first, so its length is measured on the text as converted, not
// as typed. Ten columns of the display line are held back for the price beside it.
QString readCardName(QString &value)
{
    value = displayText(value.trimmed());
    if (!value.isEmpty() && value.size() <= MaxDisplayColumns - 10)
        return {};
    return tr("cartao é o nome do cartão da loja, de 1 a %1 caracteres, para caber no visor com o preço, não \"%2\"")
        .arg(MaxDisplayColumns - 10)
        .arg(value);
}

// Leaves just two spellings for later code to compare: "SIM" becomes sim, and both "Não" and "NAO"
// become nao, without the accent.
QString readYesNo(QString &value)
{
    const QString word = value.trimmed().toLower();
    if (word == u"sim" || word == u"não" || word == u"nao") {
        value = word == u"sim" ? word : QStringLiteral("nao");
        return {};
    }
    return tr("é sim ou não, não \"%1\"").arg(value);
}

QString readSoundOutput(QString &value)
{
    value = value.trimmed();
    // This is also true of an empty value, which is why emptiness is tested separately below.
    const bool printable = std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.isPrint(); });
    if (!value.isEmpty() && value.size() <= 100 && printable)
        return {};
    return tr("a saída da voz é uma saída de som como o sistema a chama (hw:1,0, plughw:CARD=Device), não \"%1\"")
        .arg(value);
}

// Always leaves two volumes in `value`, terminal 0 first, so its user need not handle the single
// form: "80" becomes "80 80", and "80  60" becomes "80 60".
QString readVolume(QString &value)
{
    const QStringList parts = value.simplified().split(u' ', Qt::SkipEmptyParts);
    QStringList read;
    for (const QString &part : parts) {
        bool number = false;
        const int volume = part.toInt(&number);
        // Stopping early leaves `read` shorter than `parts`, and the size test below takes that as
        // the failure: "80 x" gives one against two.
        if (!number || volume < 0 || volume > 100)
            break;
        // Written back from the number, so 080 is stored as 80.
        read << QString::number(volume);
    }
    // With nothing typed both lists are empty and their sizes agree, so that case needs its own
    // test.
    if (read.size() != parts.size() || parts.isEmpty() || parts.size() > 2)
        return tr("voz-volume é de 0 a 100, um para os dois terminais ou um para cada (80 60), não \"%1\"").arg(value);
    value = read.size() == 1 ? read[0] + u' ' + read[0] : read.join(u' ');
    return {};
}

// Lays these settings over `under`, one by one: a setting given here wins, and one missing here is
// taken from below. Neither operand changes.
Settings Settings::over(const Settings &under) const
{
    Settings merged = *this;
    for (const TextSetting &setting : texts) {
        // Tests whether a value was given, not what it holds: an empty fora-de-servico given here
        // still hides a text given below.
        if (!(merged.*setting.member))
            merged.*setting.member = under.*setting.member;
    }
    for (const SwitchSetting &setting : switches) {
        if (!(merged.*setting.member))
            merged.*setting.member = under.*setting.member;
    }
    return merged;
}

// True when no setting was given at all; one given as an empty text already makes it false.
bool Settings::isEmpty() const
{
    for (const TextSetting &setting : texts) {
        if (this->*setting.member)
            return false;
    }
    return std::none_of(std::begin(switches), std::end(switches),
                        [this](const SwitchSetting &setting) { return (this->*setting.member).has_value(); });
}

// A view of the static table, valid for the whole run; nothing is copied.
std::span<const TextSetting> textSettings()
{
    return texts;
}

// Texts come first, then switches, each in table order.
QStringList settingNames()
{
    QStringList names;
    for (const TextSetting &setting : texts)
        names << QString::fromLatin1(setting.name);
    for (const SwitchSetting &setting : switches)
        names << QString::fromLatin1(setting.name);
    return names;
}

std::span<const SwitchSetting> switchSettings()
{
    return switches;
}
