#pragma once

#include "catalogsource.h"
#include "fileidentity.h"
#include "lookup.h"
#include "scalelabel.h"
#include "sqlitedeadline.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <optional>

// What the check of a catalogue found: a problem that keeps it from being
// used, or a warning about data that is used all the same.
struct CatalogCheck
{
    QString problem;
    QString warning;
};

// The product catalogue, read-only: a SQLite file or a PostgreSQL database
// (see CatalogSource) whose table
//   produtos(codigo TEXT PRIMARY KEY, descricao TEXT NOT NULL,
//            preco_centavos INTEGER NOT NULL CHECK (preco_centavos >= 0))
// holds one row a product; optional columns add what the display shows
// instead of a long description (descricao_reduzida), a promotion and the
// price per unit of measure (see offer.h), where a row has them. One object is one connection, for the thread that
// made it. A file replaced (by the importer, say) is opened again from the
// first lookup a second after, at the latest. A server
// whose connection failed is connected to again at most once a second. No
// statement runs longer than StatementDeadlineMs.
class ProductCatalog
{
public:
    static constexpr int ReconnectIntervalMs = 1000;
    static constexpr int IdentityCheckIntervalMs = 1000; // how often a file is looked at for a new one
    static constexpr int StatementDeadlineMs = 2500;

    // `leaving`, when given, is set by another thread to stop what runs at once.
    // Scale labels are read by `labels`; none: every code is looked up as typed.
    explicit ProductCatalog(const QString &source, const std::atomic<bool> *leaving = nullptr,
                            std::optional<ScaleLabelLayout> labels = ScaleLabelLayout::standard());
    ~ProductCatalog();
    ProductCatalog(const ProductCatalog &) = delete;
    ProductCatalog &operator=(const ProductCatalog &) = delete;

    // Opens the catalogue and checks its table. Empty when it is usable;
    // otherwise what is wrong, naming the file, for a person to read.
    QString open();

    // Opens it and tries it as the service will use it: a lookup must answer
    // in time. Warns about codes written twice (with and without zeros in front).
    CatalogCheck check();

    // Looks a typed code up; codes compare as numbers. Of the rows whose code
    // is the same number, the one written without zeros in front counts. A
    // code the catalogue does not have that is a scale label is looked up by
    // its item's code: the label's price, or its weight at the catalogue's
    // price per kilo; a label with a wrong check digit is an invalid code.
    Lookup find(const QString &typedCode);

    // How many products it holds (within the statement deadline) and, for a
    // file, when it was last written.
    CatalogSummary summary();

private:
    QString ready();
    QString openFile();
    QString openServer();
    QString checkTable();
    QString checkPriceColumn(const QString &declaredType) const;
    QString codesWrittenTwice();
    Lookup findCode(const QString &code);
    Lookup findLabel(const ScaleLabelLayout::Label &label);
    bool runLookup(const QString &code);
    qint64 productCount();
    QString selectedColumns() const;
    void addOffer(Lookup &answer) const;
    QString failure(const QSqlQuery &query) const;
    void releaseFile();
    void close();

    CatalogSource m_source;
    std::optional<ScaleLabelLayout> m_labels;
    SqliteDeadline m_deadline;
    QElapsedTimer m_lastServerAttempt;
    QElapsedTimer m_identityChecked;
    QString m_connection;
    FileIdentity m_openedIdentity;
    QSqlQuery m_exact; // a code as kept
    QSqlQuery m_query; // a code in all its spellings
    QSqlQuery *m_answer = &m_exact; // the one that answered the last lookup
    bool m_open = false;
    QSet<QString> m_columns; // the table's, for its optional ones
};
