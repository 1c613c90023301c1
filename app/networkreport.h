#pragma once

#include "rede/networkreporter.h"

#include <QString>

#include <memory>

class FrmLumicador;

// The window's lookups and whether its service runs, reported once a minute
// to the head office, on its catalogue's server connection, under the
// `store`'s code; what waits to go is kept beside the log. None without a
// catalogue.
std::unique_ptr<NetworkReporter> reportToTheHeadOffice(FrmLumicador &window, const QString &store);
