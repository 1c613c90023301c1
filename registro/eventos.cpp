/*
 * Words the events of the service for its log, and reads the lookup lines back into records. The
 * functions only build text; writing it is left to the caller. consulta and lookupRecordOf are two
 * ends of one format: both take the result's word from resultWord, and the pattern expects the
 * punctuation consulta puts around it. Changing one without the other makes lookups vanish from
 * whatever is built on the records, without an error.
 */
#include "eventos.h"

#include "catalogo/consulta/catalogstatus.h"
#include "catalogo/consulta/formato.h"

#include <QRegularExpression>

namespace Evento {

QString servicoIniciado(const ServiceSettings &settings)
{
    // All the values go in one arg call, which replaces the markers in a single pass: a "%2" typed
    // into a message stays as typed.
    QString event = QStringLiteral("serviço iniciado: porta %1, timeout %2, mensagem 1 \"%3\", mensagem 2 \"%4\"")
                        .arg(settings.porta, settings.timeout, settings.mensagem1, settings.mensagem2);
    if (!settings.catalogo.isEmpty())
        event += QStringLiteral(", catálogo %1").arg(settings.catalogo);
    if (!settings.loja.isEmpty())
        event += QStringLiteral(", loja %1").arg(settings.loja);
    return event;
}

QString mensagensDaRede(const QString &mensagem1, const QString &mensagem2)
{
    return QStringLiteral("mensagens da rede nos terminais: mensagem 1 \"%1\", mensagem 2 \"%2\"")
        .arg(mensagem1, mensagem2);
}

QString servicoTerminado()
{
    return QStringLiteral("serviço terminado");
}

QString inicioRecusado(const QString &why)
{
    return QStringLiteral("início recusado: %1").arg(why);
}

QString ponteTerminou(const QString &why, int times)
{
    // A first time gives the reason alone; with times at 2, "caiu" becomes "caiu (2ª vez
    // seguida)".
    return times > 1 ? QStringLiteral("%1 (%2ª vez seguida)").arg(why).arg(times) : why;
}

QString ponteDeVolta(const QString &why, int times)
{
    // The sentence about the new bridge joins the reason first, so the count of times comes at the
    // very end of the line.
    return ponteTerminou(
        QStringLiteral("%1; uma nova ponte, com a porta configurada de novo, serve os terminais").arg(why), times);
}

QString naoIniciou(const QString &why)
{
    return QStringLiteral("o Lumicador não iniciou: %1").arg(why);
}

QString consulta(int terminal, const QString &code, const Lookup &lookup)
{
    QString event =
        QStringLiteral("consulta: terminal %1, código %2, %3").arg(terminal).arg(code, resultWord(lookup.result));
    // A price is told only for a code that was found, and a reason only when unavailable. The
    // other two results end at their word, which is why the pattern below also accepts the end of
    // the line there.
    if (lookup.result == Lookup::Result::Found && lookup.note.isEmpty())
        event += QStringLiteral(", ") + formattedPrice(lookup.priceCents);
    else if (lookup.result == Lookup::Result::Found)
        event += QStringLiteral(", %1 (%2)").arg(formattedPrice(lookup.priceCents), lookup.note);
    else if (lookup.result == Lookup::Result::Unavailable && lookup.detail.isEmpty())
        event += QStringLiteral(" (%1)").arg(lookup.error);
    else if (lookup.result == Lookup::Result::Unavailable)
        event += QStringLiteral(" (%1; o servidor disse: %2)").arg(lookup.error, lookup.detail);
    return event;
}

QString catalogoIndisponivel(const QString &why)
{
    return QStringLiteral("catálogo indisponível: %1").arg(why);
}

QString catalogoDeVolta()
{
    return QStringLiteral("catálogo disponível de novo");
}

QString catalogoPelaCopia(const QDateTime &copiaDe)
{
    return QStringLiteral("servidor fora; respondendo pela cópia de %1")
        .arg(copiaDe.toLocalTime().toString(QStringLiteral("dd/MM HH:mm")));
}

QString copiaLocalRenovada(const QString &problema)
{
    // An empty problem is the good news, here and in voz: the same function words both the failure
    // and the recovery.
    return problema.isEmpty() ? QStringLiteral("cópia local em dia")
                              : QStringLiteral("cópia local não renovada: %1").arg(problema);
}

QString voz(int terminal, const QString &problema)
{
    return problema.isEmpty() ? QStringLiteral("terminal %1 fala de novo").arg(terminal)
                              : QStringLiteral("terminal %1 sem voz: %2").arg(terminal).arg(problema);
}

} // namespace Evento

std::optional<LookupRecord> lookupRecordOf(const QString &line)
{
    // The word runs, blanks included, up to a comma, a bracket or the end of the line. The blank
    // before a bracket is left out of it: "encontrado, R$ 4,99" gives "encontrado", and
    // "indisponível (sem rede)" gives "indisponível". No result's word may therefore hold a comma
    // or a bracket.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4}-\\d\\d-\\d\\d) \\d\\d:\\d\\d:\\d\\d consulta: terminal (\\d), código (\\d+), ([^,(]+?)(?:$|[,(]| \\()"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    // Unavailable is only a starting value until the word is matched below.
    LookupRecord record{QDate::fromString(match.captured(1), Qt::ISODate), match.captured(2).toInt(),
                        normalizedCode(match.captured(3)), Lookup::Result::Unavailable};
    const QString word = match.captured(4);
    for (Lookup::Result result :
         {Lookup::Result::Found, Lookup::Result::NotFound, Lookup::Result::Unavailable, Lookup::Result::InvalidCode}) {
        if (word == resultWord(result))
            record.result = result;
    }
    // The word is compared once more because an unknown one leaves the starting value in place and
    // would pass for an unavailable lookup. The pattern checks only the digits of the date, so a
    // day such as 2026-02-31 is turned away here.
    if (!record.day.isValid() || record.code.isEmpty() || word != resultWord(record.result))
        return std::nullopt;
    return record;
}
