#include "settings.h"

#include <QCoreApplication>

namespace {

// QT_TRANSLATE_NOOP: the texts are translated where they are shown.
const TextSetting texts[] = {
    {"porta", QT_TRANSLATE_NOOP("CommandLine", "Texto inicial da porta LPT, em hexadecimal (378)."),
     QT_TRANSLATE_NOOP("CommandLine", "porta"), &Settings::porta},
    {"timeout", QT_TRANSLATE_NOOP("CommandLine", "Texto inicial do TimeOut do driver (500)."),
     QT_TRANSLATE_NOOP("CommandLine", "timeout"), &Settings::timeout},
    {"mensagem1", QT_TRANSLATE_NOOP("CommandLine", "Texto inicial da Mensagem 1."),
     QT_TRANSLATE_NOOP("CommandLine", "texto"), &Settings::mensagem1},
    {"mensagem2", QT_TRANSLATE_NOOP("CommandLine", "Texto inicial da Mensagem 2."),
     QT_TRANSLATE_NOOP("CommandLine", "texto"), &Settings::mensagem2},
    {"catalogo",
     QT_TRANSLATE_NOOP("CommandLine", "Catálogo de produtos de onde vêm descrição e preço: um arquivo SQLite, "
                                      "ou postgresql://[usuário@]servidor[:porta]/banco (a senha vem de ~/.pgpass)."),
     QT_TRANSLATE_NOOP("CommandLine", "catálogo"), &Settings::catalogo},
    {"etiqueta",
     QT_TRANSLATE_NOOP("CommandLine", "Formato das etiquetas de balança (códigos de 13 dígitos que começam com 2): "
                                      "2CCCCCCVVVVVD, o padrão, lê o código do item em C e o preço em V; "
                                      "20CCCCCPPPPPD, o peso em gramas em P; \"nenhuma\" não lê etiquetas."),
     QT_TRANSLATE_NOOP("CommandLine", "formato"), &Settings::etiqueta},
    {"copia-local",
     QT_TRANSLATE_NOOP("CommandLine", "Com um catálogo postgresql://, uma cópia SQLite dele neste computador, "
                                      "renovada quando o catálogo muda, que responde quando o servidor não responde."),
     QT_TRANSLATE_NOOP("CommandLine", "arquivo"), &Settings::copiaLocal},
};

} // namespace

Settings Settings::over(const Settings &under) const
{
    Settings merged = *this;
    for (const TextSetting &setting : texts) {
        if (!(merged.*setting.member))
            merged.*setting.member = under.*setting.member;
    }
    if (!merged.iniciar)
        merged.iniciar = under.iniciar;
    return merged;
}

std::span<const TextSetting> textSettings()
{
    return texts;
}

QStringList settingNames()
{
    QStringList names;
    for (const TextSetting &setting : texts)
        names << QString::fromLatin1(setting.name);
    return names << QStringLiteral("iniciar");
}
