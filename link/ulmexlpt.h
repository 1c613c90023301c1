#pragma once

#include "link/driverbridge.h"
#include "link/ulmexlpt_abi.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <memory>

// Binding to the terminal port driver library, loaded at run time.
// The library and all four entry points are resolved together before the first
// call, so a missing piece is reported instead of failing half-way. Once loaded,
// the library stays loaded until the program ends. A library this program
// cannot load itself (a 32-bit one on 64-bit Windows) is hosted by the bridge
// program instead, behind the same calls.
class UlmexLpt
{
public:
    // Where the library is looked for, in order: beside the program (in
    // `programFolder`, by default the running program's, unless that is the
    // system's folder of installed programs), in the installed
    // stand-in's folder, then the system's library search path. Never the current
    // working directory. A file that a user other than this one or root could
    // have put in place is skipped, and the error names it with the reason.
    static QStringList defaultCandidates(const QString &programFolder = {});

    explicit UlmexLpt(QStringList candidates = defaultCandidates());

    bool load();
    bool isLoaded() const { return m_ready || m_bridge; }
    QString errorString() const { return m_error; }
    QString fileName() const { return m_library.fileName(); } // the file loaded, without links
    bool throughBridge() const { return m_bridge != nullptr; }
    // Through the bridge: why the last configLpt did not reach the library
    // (the bridge could not be started, or did not answer); empty when it did.
    QString bridgeProblem() const { return m_bridge ? m_bridge->problem() : QString(); }
    // Through the bridge: has one that ended or stopped answering replaced
    // (DriverBridge::heal); without it, serving.
    DriverBridge::Health healBridge() { return m_bridge ? m_bridge->heal() : DriverBridge::Health{}; }

    // Calls before a successful load() do nothing and answer 0.
    int configLpt(short port, short timeout) const
    {
        return m_bridge ? m_bridge->configLpt(port, timeout) : m_ready ? m_configLpt(port, timeout) : 0;
    }
    int acesso(char *frame) const { return m_bridge ? m_bridge->acesso(frame) : m_ready ? m_dllAcesso(frame) : 0; }
    int clear(unsigned char terminal) const
    {
        return m_bridge ? m_bridge->clear(terminal) : m_ready ? m_dllClear(terminal) : 0;
    }
    int posCur(unsigned char terminal, unsigned char line, unsigned char column) const
    {
        return m_bridge ? m_bridge->posCur(terminal, line, column) : m_ready ? m_dllPosCur(terminal, line, column) : 0;
    }

private:
    bool loadLibrary();
    bool startBridge(const QString &path);
    QString loadFailure(const QString &path) const;
    bool resolveEntryPoints();

    QStringList m_candidates;
    QLibrary m_library;
    QString m_error;
    bool m_ready = false;
    ConfigLptFn m_configLpt = nullptr;
    DllAcessoFn m_dllAcesso = nullptr;
    DllClearFn m_dllClear = nullptr;
    DllPosCurFn m_dllPosCur = nullptr;
    std::unique_ptr<DriverBridge> m_bridge;
};
