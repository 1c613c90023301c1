/*
 * Joins catalogue lookups, the optional local copy and the optional voices to one catalogue
 * status, and passes their results on as signals. Answers, descriptions and copy refreshes arrive
 * through the connections made here; the status object judges whether each one changes anything.
 * announce() then sends the matching signal, followed by statusChanged. The copy keeper and the
 * voices may be absent, so their pointers are tested before use.
 */
#include "cataloguse.h"

#include "catalogo/conexao/catalogsource.h"
#include "catalogo/copia/copystamp.h"
#include "catalogo/copia/localcopy.h"
#include "voz/spokenwords.h"

CatalogUse::CatalogUse(const QString &source, std::optional<ScaleLabelLayout> labels, const QString &copy,
                       int copyMaxAgeDays, const QString &store, const QString &cardName, QObject *parent)
    : QObject(parent),
      m_source(source),
      m_lookups(source, std::move(labels), copy, copyMaxAgeDays, store),
      m_status(source),
      m_cardName(cardName)
{
    m_lookups.setCardName(cardName);
    if (!copy.isEmpty()) {
        // Without a copy path no keeper exists, and the copy's queries below return an empty text
        // or an invalid time.
        m_copy = std::make_unique<CopyKeeper>(source, copy, CopyKeeper::CheckIntervalMs, store);
        connect(m_copy.get(), &CopyKeeper::refreshed, this, &CatalogUse::copyRefreshed);
    }
    connect(&m_lookups, &PriceLookups::settled, this, [this](int terminal, const QString &code, const Lookup &lookup) {
        emit settled(terminal, code, lookup);
        // Tested at each answer, because speakAnswers() may create the voices after this
        // connection is made.
        if (m_voices)
            m_voices->say(terminal, answerInWords(lookup, m_cardName));
        announce(m_status.settle(QDateTime::currentDateTime(), terminal, lookup));
    });
    connect(&m_lookups, &PriceLookups::described, this, &CatalogUse::described);
}

QString CatalogUse::shownSource() const
{
    return CatalogSource::parse(m_source).shown;
}

QString CatalogUse::copyFolderProblem() const
{
    return m_copy ? LocalCopy::folderProblem(m_copy->file()) : QString();
}

QDateTime CatalogUse::copyCheckedAt() const
{
    return m_copy ? CopyStamp::of(m_copy->file()).checked : QDateTime();
}

void CatalogUse::speakAnswers(const VoiceSettings &settings)
{
    m_voices = std::make_unique<TerminalVoices>(settings);
    connect(m_voices.get(), &TerminalVoices::problemChanged, this, [this](int terminal, const QString &problem) {
        emit voiceChanged(terminal, problem);
        emit statusChanged();
    });
}

void CatalogUse::repeatAnswer(int terminal)
{
    // While a lookup is pending, the last answer belongs to an earlier code, so it is not
    // repeated.
    if (m_voices && !m_lookups.awaiting(terminal))
        m_voices->repeat(terminal);
}

QString CatalogUse::silentVoices() const
{
    QString said;
    // Without voices the condition fails at once and the text stays empty.
    for (int t = 0; m_voices && t < TerminalVoices::Terminals; ++t) {
        if (const QString problem = m_voices->problem(t); !problem.isEmpty())
            said += tr("Terminal %1 sem voz (%2): %3. ").arg(t).arg(m_voices->settings().whereHeard(t), problem);
    }
    return said;
}

void CatalogUse::startsWithoutCatalog(const QString &problem)
{
    // wentDown goes out only on the change itself, while statusChanged follows each call.
    if (m_status.goDown(QDateTime::currentDateTime(), problem) == CatalogStatus::Change::WentDown)
        emit wentDown(problem);
    emit statusChanged();
}

void CatalogUse::serviceStarted()
{
    // Cleared before describing, so edits made before the start don't hold back the catalogue's
    // messages, but edits made while the description is awaited do.
    m_messagesEdited = false;
    m_lookups.describe();
}

// Tells where the answers come from now.
void CatalogUse::announce(CatalogStatus::Change change)
{
    switch (change) {
    case CatalogStatus::Change::WentDown:
        emit wentDown(m_status.reason());
        break;
    case CatalogStatus::Change::CameBack:
        emit cameBack();
        break;
    case CatalogStatus::Change::ByCopy:
        emit answeredByCopy(m_status.byCopy());
        break;
    case CatalogStatus::Change::None:
        break;
    }
    emit statusChanged();
}

void CatalogUse::described(const CatalogSummary &summary)
{
    // The messages are optional in a summary; the status is updated below whether or not they are
    // passed on.
    if (summary.messages && !m_messagesEdited)
        emit chainMessages(*summary.messages);
    announce(m_status.describe(QDateTime::currentDateTime(), summary));
}

void CatalogUse::copyRefreshed(const QString &problem)
{
    // A refresh that the status does not count as news sends no signal at all.
    if (!m_status.copyRefreshed(problem))
        return;
    emit copyRenewed(problem);
    emit statusChanged();
}
