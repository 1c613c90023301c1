/*
 * Turns a settings file into a Settings value or one error message. read() vets the path and the
 * size and hands the bytes to parse(), which decodes them and feeds the lines in order to a single
 * Reader. The Reader splits each line, refuses a key given twice, and stores the value through the
 * textSettings() and switchSettings() tables. The first problem ends the parse, and its result
 * then carries empty settings, not those gathered so far.
 */
#include "settingsfile.h"

#include "app/settingsplaces.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SettingsFile", text);
}

// The value as meant: in quotes, exactly what is between them, and a comment
// may follow them. Without quotes a # is part of the value ("Loja #7").
std::optional<QString> valueOf(const QString &written)
{
    const QString value = written.trimmed();
    if (!value.startsWith(u'"'))
        return value;
    // The next quote closes the value, as there is no escape for a quote inside. For "Loja #7" #
    // nota, closing is 8 and mid(1, 7) gives Loja #7; the rest starts with # and is let through.
    const qsizetype closing = value.indexOf(u'"', 1);
    if (closing < 0)
        return std::nullopt;
    const QStringView after = QStringView(value).sliced(closing + 1).trimmed();
    if (!after.isEmpty() && !after.startsWith(u'#'))
        return std::nullopt;
    return value.mid(1, closing - 1);
}

std::optional<bool> yesOrNo(const QString &value)
{
    // Lower-cased first, so SIM and Não are accepted too. Any other word gives nullopt, which
    // store() reports.
    const QString word = value.toLower();
    if (word == u"sim")
        return true;
    if (word == u"não" || word == u"nao")
        return false;
    return std::nullopt;
}

class Reader
{
public:
    explicit Reader(const QString &name) : m_name(name) { }

    // Empty when the line is good.
    QString take(const QString &line, int number)
    {
        // Trimming also drops the carriage return that a CRLF file leaves at the end of each line
        // split at the newline.
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(u'#'))
            return {};
        // Only the first = separates name from value, so a value may hold more of them, as a URL
        // with sslmode=verify-full does.
        const qsizetype equals = text.indexOf(u'=');
        if (equals < 0)
            return at(number, tr("falta o \"=\" (escreva nome = valor): %1").arg(text));
        const QString key = text.left(equals).trimmed();
        const std::optional<QString> value = valueOf(text.mid(equals + 1));
        if (!value)
            return at(
                number,
                tr("falta a aspa que fecha o valor de %1, ou algo além de um comentário vem depois dela").arg(key));
        // value() gives 0 for a key not seen yet. That can't be mistaken for a line, because
        // parse() counts from 1.
        if (const int earlier = m_lines.value(key); earlier != 0)
            return at(number, tr("%1 já foi dada na linha %2").arg(key).arg(earlier));
        m_lines.insert(key, number);
        return store(key, *value, number);
    }

    Settings settings;

private:
    QString store(const QString &key, const QString &value, int number)
    {
        for (const TextSetting &setting : textSettings()) {
            if (key == QLatin1String(setting.name)) {
                // check() may rewrite its argument into the form the window takes, so it works on
                // a copy and the rewritten text is what gets stored.
                QString read = value;
                if (const QString problem = setting.check(read); !problem.isEmpty())
                    return at(number, problem);
                settings.*setting.member = read;
                return {};
            }
        }
        for (const SwitchSetting &setting : switchSettings()) {
            if (key == QLatin1String(setting.name)) {
                settings.*setting.member = yesOrNo(value);
                return settings.*setting.member ? QString()
                                                : at(number, tr("%1 é sim ou não, não \"%2\"").arg(key, value));
            }
        }
        return at(number, tr("\"%1\" não é uma configuração; as configurações são %2")
                              .arg(key, settingNames().join(QStringLiteral(", "))));
    }

    QString at(int number, const QString &problem) const
    {
        return tr("%1, linha %2: %3.").arg(m_name).arg(number).arg(problem);
    }

    QString m_name;
    QHash<QString, int> m_lines; // where each setting was given
};

} // namespace

SettingsFile SettingsFile::parse(const QString &name, const QByteArray &contents)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() converts only when its result becomes a QString, so this type must stay spelled
    // out: with auto, hasError() would be asked before anything was decoded.
    const QString text = utf8.decode(contents);
    if (utf8.hasError())
        return {{}, tr("%1 não está em UTF-8: salve-o com a codificação UTF-8.").arg(name)};
    Reader reader(name);
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (QString problem = reader.take(lines[i], i + 1); !problem.isEmpty())
            return {{}, problem};
    }
    return {reader.settings, {}};
}

// A regular file only (a FIFO would hold the start forever, a device read
// without end), of a bounded size, and one nobody else can have written.
SettingsFile SettingsFile::read(const QString &path)
{
    const auto refused = [&path](const QString &why) {
        return SettingsFile{{}, tr("O arquivo de configuração %1 não pode ser lido: %2").arg(path, why)};
    };
    // Tested before the file is opened. A missing file passes here and is left to the checks
    // below.
    if (const QFileInfo info(path); info.exists() && !info.isFile())
        return refused(tr("não é um arquivo comum"));
    const TrustedPath place = settingsFilePlace(path);
    if (!place.reason.isEmpty())
        return refused(place.reason);
    QFile file(place.path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(file.errorString());
    // One byte more than the limit is asked for, so a file of 65536 bytes passes and a longer one
    // shows itself without being read whole.
    const QByteArray contents = file.read(MaxBytes + 1);
    if (contents.size() > MaxBytes)
        return refused(tr("tem mais de %1 KB; um arquivo de configuração tem umas poucas linhas").arg(MaxBytes / 1024));
    return parse(path, contents);
}
