#pragma once

#include "catalogo/conexao/catalogsource.h"
#include "catalogo/conexao/fileidentity.h"
#include "catalogo/consulta/lookup.h"
#include "catalogo/consulta/scalelabel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class PgConnection;

// What the check of a catalogue found: a problem that keeps it from being
// used, or a warning about data that is used all the same.
struct CatalogCheck
{
    QString problem;
    QString warning;
    // The problem may mend itself: a server out of reach for now (refused,
    // timed out, no route), as opposed to a bad URL, wrong credentials or a
    // missing table.
    bool mayGetBetter = false;
};

// The product catalogue, read-only: a SQLite file or a PostgreSQL database
// (see CatalogSource) whose table
//   produtos(codigo TEXT PRIMARY KEY, descricao TEXT NOT NULL,
//            preco_centavos INTEGER NOT NULL CHECK (preco_centavos >= 0))
// holds one row a product; optional columns add what the display shows
// instead of a long description (descricao_reduzida), a promotion and the
// price per unit of measure (see offer.h), how the terminal's voice says the
// description (descricao_falada), where a row has them. One object is one
// connection, for the thread that
// made it. A file replaced (by the importer, say) is opened again from the
// first lookup a second after, at the latest. A server
// whose connection failed is connected to again after a pause that grows
// with the failures in a row (ReconnectIntervalMs, MaxReconnectPauseMs). No
// statement runs longer than StatementDeadlineMs, no connection attempt longer
// than ConnectDeadlineMs, the whole check at start no longer than
// CheckDeadlineMs, and a lookup given a time no longer than that, whatever the
// server does.
class ProductCatalog
{
    Q_DECLARE_TR_FUNCTIONS(ProductCatalog)

public:
    // After a failed connection, the next is tried after a pause of at most
    // ReconnectIntervalMs, doubled with each failure in a row up to
    // MaxReconnectPauseMs.
    static constexpr int ReconnectIntervalMs = 1000;
    static constexpr int MaxReconnectPauseMs = 30000;
    // A login that did not end in time is carried on with after this pause.
    static constexpr int KeptLoginPauseMs = 250;
    static constexpr int IdentityCheckIntervalMs = 1000; // how often a file is looked at for a new one
    static constexpr int StatementDeadlineMs = 2500;
    // A read on a broken connection fails within this; one that took longer
    // ran into its deadline, and is not tried again.
    static constexpr int BrokenConnectionMs = 500;
    static constexpr int ConnectDeadlineMs = 2500;
    static constexpr int CheckDeadlineMs = 2900;

    // `leaving`, when given, is set by another thread to stop what runs at once.
    // Scale labels are read by `labels`; none: every code is looked up as typed.
    // A `store` sees its own prices where the catalogue has them (storeprices.h).
    explicit ProductCatalog(const QString &source, const std::atomic<bool> *leaving = nullptr,
                            std::optional<ScaleLabelLayout> labels = ScaleLabelLayout::standard(),
                            const QString &store = {});
    ~ProductCatalog();
    ProductCatalog(const ProductCatalog &) = delete;
    ProductCatalog &operator=(const ProductCatalog &) = delete;

    // Opens the catalogue and checks its table. Empty when it is usable;
    // otherwise what is wrong, naming the file, for a person to read.
    QString open();
    // Whether the last open failed for a reason that may mend itself.
    bool unreachable() const { return m_unreachable; }
    // Whether the last lookup went unanswered for want of the server: out of
    // reach, or no answer in time (rather than a fault in its data).
    bool outOfReach() const { return m_outOfReach; }

    // Opens it and tries it as the service will use it: a lookup must answer
    // in time. Warns about codes written twice (with and without zeros in front).
    CatalogCheck check();

    // Looks a typed code up; codes compare as numbers. Of the rows whose code
    // is the same number, the one written without zeros in front counts. A
    // code the catalogue does not have that is a scale label is looked up by
    // its item's code: the label's price, or its weight at the catalogue's
    // price per kilo; a label with a wrong check digit is an invalid code.
    Lookup find(const QString &typedCode);
    // The same within `withinMs`: every connection attempt and statement of it
    // ends by then (the lookup then fails as out of reach, for the caller's
    // local copy to answer in the time left).
    Lookup find(const QString &typedCode, int withinMs);
    // The day whose promotions the lookups apply; invalid (the default): today.
    void setDay(QDate day) { m_day = day; }
    // For a batch of lookups of a file (a till comparison): its locks taken
    // once for them all, the catalogue read as one snapshot until it is
    // closed. Where the file cannot stay open (Windows), or for a server,
    // nothing changes.
    void readAsOneSnapshot();

    // How many products it holds (within the statement deadline) and, for a
    // file, when it was last written.
    CatalogSummary summary();
    // The idle messages the catalogue's optional table
    //   mensagens(loja TEXT, mensagem1 TEXT, mensagem2 TEXT)
    // sets for this store: its own row, else the row for every store (loja
    // empty or NULL). None without the table or such a row, or when it
    // cannot be read now.
    std::optional<IdleMessages> idleMessages();

    // For a server: how the connection travels, and whether this login may
    // change the catalogue (a store's should only read it). None for a file,
    // or when the server cannot say now.
    // The route: through a pooler when the server process that answers is
    // not the one the connection's start named (PgBouncer names its own).
    struct ServerFacts
    {
        QString transport;
        bool mayWrite = false;
        bool throughPooler = false;
        int port = 0;              // connected to
        bool serverChecked = true; // a local socket, or TLS checking the server's certificate
        QString sslMode;
    };
    std::optional<ServerFacts> serverFacts();
    // For a server: its connection while open, for statements of the
    // caller's own between lookups (the head office's report); none for a
    // file, or while out of reach.
    PgConnection *serverConnection();
    static constexpr const char *ServerFactsQuery =
        "SELECT (has_table_privilege('produtos', 'INSERT') OR has_table_privilege('produtos', 'UPDATE') "
        "OR has_table_privilege('produtos', 'DELETE') OR has_table_privilege('produtos', 'TRUNCATE'))::int, "
        "pg_backend_pid()";

    // What changes with each new catalogue: a file's identity, a server
    // table's (ServerVersionQuery: produtos' and the stores' prices', each
    // imported as a new table). Empty when it cannot be read now.
    QString version();
    static constexpr const char *ServerVersionQuery =
        "SELECT c.oid::text || '.' || c.xmin::text || COALESCE((SELECT '.' || l.oid::text || '.' || l.xmin::text "
        "FROM pg_class l WHERE l.oid = to_regclass('precos_loja')), '') "
        "FROM pg_class c WHERE c.oid = to_regclass('produtos')";

private:
    // The table's check and the columns a lookup reads, which change with
    // each optional column: catalogschema.cpp.
    QString checkTable();
    QString checkPriceColumn(const QString &declaredType) const;
    QString checkStorePrices();
    bool columnsOf(const QString &table, CatalogRows &columns);
    QString codesWrittenTwice();
    void selectColumns();
    // A text column as read: no more than `characters` of it leave the server.
    static QString cutTo(const QString &column, int characters);

    // The connection and the lookups: productcatalog.cpp.
    QString ready();
    QString openFile();
    QString openServer();
    QStringList withStore(QStringList parameters) const;
    Lookup findCode(const QString &code);
    Lookup findLabel(const ScaleLabelLayout::Label &label);
    Lookup notInCatalog(const QString &typed, const Lookup &notFound);
    void addConditionalPrices(Lookup &answer, const QVariantList &row) const;
    bool runSpellings(const QString &code, CatalogRows &rows);
    void readCodesAndRoute();
    void pauseAfterFailure();
    bool runLookup(const QString &code, QVariantList &row);
    bool lookUpOnANewConnection(const QString &code, QVariantList &row);
    bool run(const QString &sql, const QStringList &parameters, CatalogRows &rows, int deadlineMs);
    qint64 productCount();
    void addOffer(Lookup &answer, const QVariantList &row) const;
    QString failure() const;
    QString failureDetail() const;
    bool serverTooSlow() const;
    void releaseFile();
    void close();

    CatalogSource m_source;
    std::optional<ScaleLabelLayout> m_labels;
    QDate m_day; // of the promotions; invalid: today
    QString m_store;
    bool m_storeJoined = false; // the store's prices are read with the chain's
    const std::atomic<bool> *m_leaving;
    std::unique_ptr<CatalogConnection> m_db;
    QDeadlineTimer m_deadline{
        QDeadlineTimer::Forever};      // while checking or looking up within a time: nothing runs past it
    QElapsedTimer m_lastServerAttempt; // since the last failed one
    int m_failedAttempts = 0;          // in a row
    int m_pauseMs = 0;                 // before the next attempt
    QElapsedTimer m_lastRead;          // since the last lookup's read started
    QElapsedTimer m_identityChecked;
    FileIdentity m_openedIdentity;
    QString m_exact;          // a code as kept
    QString m_spellings;      // a code in all its spellings
    bool m_zeroPadded = true; // some code is kept with zeros in front
    QString m_serverVersion;  // the server's catalogue as version() last read it
    // Where the optional columns are in a row: -1, not there.
    int m_promotionAt = -1, m_measureAt = -1, m_quantityAt = -1, m_cardAt = -1, m_spokenAt = -1;
    bool m_open = false;
    bool m_unreachable = false;
    bool m_outOfReach = false;
    QSet<QString> m_columns; // the table's, for its optional ones
};
