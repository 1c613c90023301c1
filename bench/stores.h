#pragma once

#include <QString>

// A chain's stores on one server: each store a connection of its own (all
// logging in at once, as after an outage), doing a
// lookup every two seconds (steady), or all of them lookups back to back at
// once (burst). Latency of the lookups, and the most server connections the
// load held at a time (counted on the server itself).
struct StoresFigures
{
    double steadyP50Us = 0, steadyP99Us = 0;
    double burstP50Us = 0, burstP99Us = 0;
    int serverConnections = 0;
    int failures = 0;   // lookups that found no price
    int lateLogins = 0; // stores whose first connection was not made by the start's 2.5 s
};

// `url` is where the stores connect (the server or its pooler); `serverUrl`
// the server itself, to count its connections; `code` a code the catalogue has.
StoresFigures measureStores(const QString &url, const QString &serverUrl, int stores, qint64 code);
