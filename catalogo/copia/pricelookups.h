#pragma once

#include "catalogo/consulta/lookup.h"
#include "catalogo/consulta/productcatalog.h"
#include "catalogo/consulta/scalelabel.h"
#include "catalogo/copia/serverloan.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <optional>

// The terminal slots lookups are asked for.
constexpr int LookupTerminals = 3;

// The code each terminal asked for last: a lookup asked for earlier is no
// longer worth doing. Set by the window's thread, read by the worker's.
using LatestAsked = std::array<std::atomic<quint64>, LookupTerminals>;

// Does the lookups, one after the other, on its own thread and connection.
// A code superseded on its terminal before its turn comes is not looked up.
// Between two lookups, it lends the connection to the `loan`'s borrower.
class CatalogWorker : public QObject
{
    Q_OBJECT

public:
    CatalogWorker(QString source, std::optional<ScaleLabelLayout> labels, QString localCopy, int copyMaxAgeDays,
                  QString store, const LatestAsked &latest, const std::atomic<bool> &leaving,
                  std::shared_ptr<ServerLoan> loan = {});
    ~CatalogWorker() override;

    // With a local copy, the server is given the terminal's wait less what
    // the copy is left to answer in (CopyAnswerMs): a server that holds the
    // lookup (a pooler waiting for it, say) leaves the copy time to answer.
    static constexpr int CopyAnswerMs = 1000;

    void find(int terminal, quint64 id, const QString &typedCode);
    void describe();
    // Describes the catalogue again when it is another than the last one
    // described (imported anew, removed, restored).
    void watch();
    void lend();

signals:
    void found(int terminal, quint64 id, const QString &typedCode, const Lookup &lookup);
    void described(const CatalogSummary &summary);

private:
    Lookup fromCopy(const QString &typedCode, const Lookup &unanswered);

    QString m_source;
    std::optional<ScaleLabelLayout> m_labels;
    QString m_localCopy;
    int m_copyMaxAgeDays;
    QString m_store;
    const LatestAsked &m_latest;
    const std::atomic<bool> &m_leaving;
    std::unique_ptr<ProductCatalog> m_catalog; // made on the worker's thread
    std::unique_ptr<ProductCatalog> m_copy;
    QString m_described; // the version last described
    std::shared_ptr<ServerLoan> m_loan;
};

// The window's side of the price lookups: a finished code is handed to the
// worker and the polling pass goes on; each pass then asks whether there is
// something new to show on the terminal: the answer once it has come, "Consultando..."
// when it takes longer than WaitingMs, "Preco indisponivel" when none has come
// within GiveUpMs (a late answer is then dropped).
class PriceLookups : public QObject
{
    Q_OBJECT

public:
    static constexpr int WaitingMs = 300;
    static constexpr int GiveUpMs = 3000;
    static constexpr int Terminals = LookupTerminals;
    static constexpr int CopyMaxAgeDays = 7;

    // Scale labels are read by `labels` (none: codes are looked up as typed).
    // A `localCopy` (a SQLite file kept by CopyKeeper) answers the lookups a
    // server out of reach cannot, while it was found current within
    // `copyMaxAgeDays`. A `store` sees its own prices where the catalogue
    // has them (storeprices.h).
    explicit PriceLookups(QString source, std::optional<ScaleLabelLayout> labels = ScaleLabelLayout::standard(),
                          QString localCopy = {}, int copyMaxAgeDays = CopyMaxAgeDays, QString store = {});
    // Stops a lookup in progress, so the program ends without waiting for it.
    ~PriceLookups() override;
    // The store card's name, beside its price on the display ("Cartao").
    void setCardName(const QString &name) { m_cardName = name; }

    // Opens the catalogue once on the calling thread and tries it, within the
    // catalogue's deadline.
    CatalogCheck check() const;
    // Whether the check waits on a server (which may take up to the deadline),
    // so is better made by checkInBackground.
    bool checksServer() const;
    // The same check on a thread of its own, answered by `checked`; a check
    // already running is not started again.
    void checkInBackground();

    void ask(int terminal, const QString &typedCode);

    // Drops every lookup asked for: nothing asked before is shown after.
    void dropAll();

    // The catalogue's server connection, lent between lookups (serverloan.h).
    std::shared_ptr<ServerLoan> serverLoan() const { return m_loan; }

    // Asks the worker what the catalogue holds, now and whenever it changes
    // (a file looked at every WatchFileMs, a server every WatchServerMs),
    // until dropAll; answered by `described`.
    void describe();
    static constexpr int WatchFileMs = 1000;
    static constexpr int WatchServerMs = 60 * 1000;

    // New lines for the terminal, when its lookup has moved on since the last call.
    std::optional<TerminalLines> linesToShow(int terminal);
    // Whether the terminal still awaits its answer (or, past GiveUpMs, its
    // "Preco indisponivel" from the next linesToShow).
    bool awaiting(int terminal) const;

signals:
    void findRequested(int terminal, quint64 id, const QString &typedCode);
    // Every lookup the worker made, whether or not it is still awaited.
    void lookedUp(int terminal, const QString &typedCode, const Lookup &lookup);
    // What a terminal was shown in the end for a code: the answer, or, when
    // none came within GiveUpMs, an unavailable one saying so.
    void settled(int terminal, const QString &typedCode, const Lookup &lookup);
    void describeRequested();
    void watchRequested();
    void described(const CatalogSummary &summary);
    void checked(const CatalogCheck &check);

private:
    void answered(int terminal, quint64 id, const QString &typedCode, const Lookup &lookup);

    struct Pending
    {
        quint64 id = 0;
        QString code;
        QElapsedTimer since;
        bool waitingShown = false;
        std::optional<Lookup> answer;
        bool active = false;
    };

    QString m_source;
    QString m_store;
    QString m_cardName = DefaultCardName;
    std::array<Pending, Terminals> m_pending;
    LatestAsked m_latest{};
    std::atomic<bool> m_leaving = false;
    quint64 m_lastId = 0;
    std::shared_ptr<ServerLoan> m_loan = std::make_shared<ServerLoan>();
    QTimer m_watch;
    QThread m_thread;
    std::unique_ptr<QThread> m_checking;
};
