#pragma once

#include <QString>

#include <optional>

// A chain's stores on one server: each store a connection of its own (all
// logging in at once, as after an outage), once all are in doing a lookup
// every two seconds (steady), then all of them lookups back to back at once
// (burst). Latency of the lookups, and the most server connections the load
// held at a time (counted on the server itself).
struct StoresFigures
{
    double steadyP50Us = 0, steadyP99Us = 0;
    double burstP50Us = 0, burstP99Us = 0;
    int serverConnections = 0;
    int failures = 0;   // lookups that found no price
    int lateLogins = 0; // stores whose first connection was not made by the start's 2.5 s
    double allInMs = 0; // from the start until the last store had logged in
    // After the server was stopped and started again (an outage), while the
    // stores go on looking up every two seconds: until each store's first
    // answer, the last of them; stores not answered within a minute.
    double lastBackMs = 0;
    int neverBack = 0;
};

// How the stores ask: as the program does, or libpq's own client, connecting
// within libpq's connect_timeout of 10 s (again when it failed) and sending
// the same statement.
enum class StoresClient { Program, Libpq };

// An outage of `seconds` made with the test cluster's script after the burst.
struct StoresOutage
{
    QString cluster, state;
    int seconds = 10;
};

struct StoresOptions
{
    StoresClient client = StoresClient::Program;
    std::optional<StoresOutage> outage;
    int steadyRounds = 5;
    // With a store's report to the head office every so often, as the
    // program sends it (reporter's own thread and connection); 0: none.
    int reportEveryMs = 0;
};

// `url` is where the stores connect (the server or its pooler); `serverUrl`
// the server itself, to count its connections; `code` a code the catalogue
// has. Reports go under store codes 0, 1, ...
StoresFigures measureStores(const QString &url, const QString &serverUrl, int stores, qint64 code,
                            const StoresOptions &options = {});
