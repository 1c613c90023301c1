#pragma once

#include "catalogo/consulta/lookup.h"

#include <QDate>
#include <QString>

#include <optional>

// The events the program logs, in the words of its log lines, and the one
// kind of line read back: the lookups, for the report.
namespace Evento {

struct ServiceSettings
{
    QString porta, timeout, mensagem1, mensagem2, catalogo, loja = {};
};

QString servicoIniciado(const ServiceSettings &settings);
// The head office's idle messages, shown in place of the window's.
QString mensagensDaRede(const QString &mensagem1, const QString &mensagem2);
QString servicoTerminado();
QString inicioRecusado(const QString &why);
// The program ended before serving (a bad settings file), as a service whose
// standard error nobody reads.
QString naoIniciou(const QString &why);
// The driver's bridge ended or stopped answering: replaced by a new one that
// serves ("a ponte do driver terminou: caiu (código 0xc0000005); uma nova ponte
// ... serve os terminais"), or not yet ("...; nova tentativa em 2 s (2ª vez seguida)").
QString ponteTerminou(const QString &why, int times);
QString ponteDeVolta(const QString &why, int times);
// "consulta: terminal 0, código 7891000100103, encontrado, R$ 4,99"
QString consulta(int terminal, const QString &code, const Lookup &lookup);
QString catalogoIndisponivel(const QString &why);
QString catalogoDeVolta();
// "servidor fora; respondendo pela cópia de 14/12 12:34"
QString catalogoPelaCopia(const QDateTime &copiaDe);
QString copiaLocalRenovada(const QString &problema); // empty: current again
QString voz(int terminal, const QString &problema);  // empty: speaks again

} // namespace Evento

// A lookup as its log line tells it.
struct LookupRecord
{
    QDate day;
    int terminal = 0;
    QString code; // as the catalogue keeps it: no zeros in front
    Lookup::Result result = Lookup::Result::Unavailable;
};

std::optional<LookupRecord> lookupRecordOf(const QString &line);
