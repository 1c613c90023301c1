#pragma once

#include "catalogo/consulta/catalogstatus.h"
#include "catalogo/copia/copykeeper.h"
#include "catalogo/copia/pricelookups.h"
#include "service/answerscreens.h"
#include "voz/terminalvoices.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// What a product catalogue adds to the window: the terminals' lookups and
// their answers' screens, the local copy kept beside a server's catalogue,
// and how the catalogue is doing, told as it changes.
class CatalogUse : public QObject
{
    Q_OBJECT

public:
    CatalogUse(const QString &source, std::optional<ScaleLabelLayout> labels, const QString &copy, int copyMaxAgeDays,
               const QString &store, const QString &cardName, QObject *parent = nullptr);

    PriceLookups &lookups() { return m_lookups; }
    AnswerScreens &screens() { return m_screens; }
    const CatalogStatus &status() const { return m_status; }
    QString shownSource() const; // as messages show it

    // Why the local copy's folder cannot be written; empty without a copy.
    QString copyFolderProblem() const;
    // When the local copy was last found current; invalid without one.
    QDateTime copyCheckedAt() const;

    // The service starts with the catalogue out of reach for now.
    void startsWithoutCatalog(const QString &problem);
    // The service started: the catalogue is described again, and its idle
    // messages shown unless the operator edits the window's.
    void serviceStarted();
    void operatorEditedMessages() { m_messagesEdited = true; }

    // Each answer said at its terminal, as well as shown.
    void speakAnswers(const VoiceSettings &settings);
    TerminalVoices *voices() { return m_voices.get(); }
    // An empty field closed: the last answer heard again, with a voice.
    void repeatAnswer(int terminal);
    // "Terminal 1 sem voz (no canal direito de default): why. ", for each
    // terminal whose voice is silent; empty when all speak or none is asked to.
    QString silentVoices() const;

signals:
    void settled(int terminal, const QString &code, const Lookup &lookup);
    void wentDown(const QString &reason);
    void cameBack();
    void answeredByCopy(const QDateTime &copyOf);
    void copyRenewed(const QString &problem);
    void statusChanged();
    // The head office's idle messages, in place of the window's.
    void chainMessages(const IdleMessages &messages);
    // A terminal's voice went silent (why), or, empty, speaks again.
    void voiceChanged(int terminal, const QString &problem);

private:
    void announce(CatalogStatus::Change change);
    void described(const CatalogSummary &summary);
    void copyRefreshed(const QString &problem);

    QString m_source;
    PriceLookups m_lookups;
    AnswerScreens m_screens{m_lookups};
    std::unique_ptr<CopyKeeper> m_copy;
    CatalogStatus m_status;
    bool m_messagesEdited = false;
    QString m_cardName;
    std::unique_ptr<TerminalVoices> m_voices;
};
