#pragma once

#include "lookup.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <array>
#include <optional>

class ProductCatalog;

// Does the lookups, one after the other, on its own thread and connection.
class CatalogWorker : public QObject
{
    Q_OBJECT

public:
    explicit CatalogWorker(QString source);
    ~CatalogWorker() override;

    void find(int terminal, quint64 id, const QString &typedCode);

signals:
    void found(int terminal, quint64 id, const Lookup &lookup);

private:
    QString m_source;
    std::unique_ptr<ProductCatalog> m_catalog; // made on the worker's thread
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
    static constexpr int Terminals = 3;

    explicit PriceLookups(QString source);
    ~PriceLookups() override;

    // Opens the catalogue once on the calling thread and checks it: empty when
    // usable, otherwise what is wrong, for a person to read.
    QString check() const;

    void ask(int terminal, const QString &typedCode);

    // New lines for the terminal, when its lookup has moved on since the last call.
    std::optional<TerminalLines> linesToShow(int terminal);

signals:
    void findRequested(int terminal, quint64 id, const QString &typedCode);

private:
    void answered(int terminal, quint64 id, const Lookup &lookup);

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
    std::array<Pending, Terminals> m_pending;
    quint64 m_lastId = 0;
    QThread m_thread;
};
