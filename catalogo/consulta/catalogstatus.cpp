/*
 * Keeps the state of the catalogue from the moments and results it is handed, and turns it into
 * the operator's text. Two moments hold that state: m_downSince alone means no answers, with
 * m_byCopy the copy answers, and neither means the catalogue itself does. describe(), settle() and
 * goDown() move between these and return a change only when one is crossed, so that a caller can
 * report it once. The copy's own problem is kept apart and only added to the text.
 */
#include "catalogo/consulta/catalogstatus.h"

#include "catalogo/conexao/catalogsource.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <utility>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CatalogStatus", text);
}

const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);

} // namespace

CatalogStatus::CatalogStatus(const QString &source)
{
    const CatalogSource parsed = CatalogSource::parse(source);
    m_name = parsed.kind == CatalogSource::Kind::SQLite ? QFileInfo(source).fileName() : parsed.shown;
}

CatalogStatus::Change CatalogStatus::describe(const QDateTime &at, const CatalogSummary &summary)
{
    // While the copy answers, a failed description is nothing new; the last good summary is kept
    // in either case.
    if (!summary.problem.isEmpty())
        return m_byCopy.isValid() ? Change::None : goDown(at, summary.problem);
    m_summary = summary;
    // A readable summary does not end the answers from the copy: that waits for a lookup the
    // catalogue itself answers, in settle().
    if (!unavailable())
        return Change::None;
    m_downSince = {};
    m_reason.clear();
    return Change::CameBack;
}

CatalogStatus::Change CatalogStatus::settle(const QDateTime &at, int terminal, const Lookup &lookup)
{
    m_last = LastLookup{at, terminal, lookup.result};
    if (lookup.result == Lookup::Result::Unavailable)
        return goDown(at, lookup.error);
    if (lookup.copyCurrentAt.isValid()) {
        const bool started = !m_byCopy.isValid();
        // Only a missing moment is filled in, so a fall at 10:00 taken over by the copy at 10:05
        // still reads as since 10:00.
        if (!m_downSince.isValid())
            m_downSince = at;
        m_byCopy = lookup.copyCurrentAt;
        return started ? Change::ByCopy : Change::None;
    }
    if (!m_downSince.isValid())
        return Change::None;
    m_downSince = {};
    m_byCopy = {};
    m_reason.clear();
    return Change::CameBack;
}

CatalogStatus::Change CatalogStatus::goDown(const QDateTime &at, const QString &reason)
{
    m_reason = reason;
    if (unavailable())
        return Change::None;
    // Reached also when the copy stops answering: its moment is cleared, but m_downSince keeps the
    // start of the whole outage.
    m_byCopy = {};
    if (!m_downSince.isValid())
        m_downSince = at;
    return Change::WentDown;
}

bool CatalogStatus::copyRefreshed(const QString &problem)
{
    // std::exchange gives back the old text, so the same problem found twice is told once.
    return std::exchange(m_copyProblem, problem) != problem;
}

QString CatalogStatus::text() const
{
    const QString copy = m_copyProblem.isEmpty() ? QString() : tr(" Cópia local não renovada: %1").arg(m_copyProblem);
    if (unavailable())
        return tr("Catálogo indisponível desde %1: %2").arg(shortMoment(m_downSince), m_reason) + copy;
    if (m_byCopy.isValid())
        return tr("Servidor fora desde %1; respondendo pela cópia de %2. ")
                   .arg(shortMoment(m_downSince), m_byCopy.toLocalTime().toString(QStringLiteral("dd/MM HH:mm")))
               + lastLookupText() + copy;
    return summaryText() + u' ' + lastLookupText() + copy;
}

QString shortMoment(const QDateTime &at)
{
    return at.toString(at.date() == QDate::currentDate() ? QStringLiteral("HH:mm") : QStringLiteral("dd/MM HH:mm"));
}

QString CatalogStatus::summaryText() const
{
    QString text = tr("Catálogo %1").arg(m_name);
    if (m_summary.products >= 0) {
        text += m_summary.products == 1 ? tr(": 1 produto")
                                        : tr(": %1 produtos").arg(brazil.toString(m_summary.products));
    }
    if (m_summary.updated.isValid())
        text += tr(", atualizado em %1").arg(m_summary.updated.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    return text + u'.';
}

QString CatalogStatus::lastLookupText() const
{
    if (!m_last)
        return tr("Nenhuma consulta ainda.");
    return tr("Última consulta às %1, terminal %2: %3.")
        .arg(m_last->at.toString(QStringLiteral("HH:mm:ss")))
        .arg(m_last->terminal)
        .arg(resultWord(m_last->result));
}

QString resultWord(Lookup::Result result)
{
    switch (result) {
    case Lookup::Result::Found:
        return tr("encontrado");
    case Lookup::Result::NotFound:
        return tr("não cadastrado");
    case Lookup::Result::InvalidCode:
        return tr("código inválido");
    case Lookup::Result::Unavailable:
        break;
    }
    return tr("indisponível");
}
