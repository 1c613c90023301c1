#include "ulmexlpt.h"

#include "base/librarysearch.h"
#include "link/driverplaces.h"
#include "link/peimage.h"
#include "link/trustedpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString describeCandidate(const QString &candidate)
{
    return QDir::isAbsolutePath(candidate)
               ? QDir::toNativeSeparators(candidate)
               : QCoreApplication::translate("UlmexLpt", "as pastas de bibliotecas do sistema");
}

} // namespace

QStringList UlmexLpt::defaultCandidates(const QString &programFolder)
{
    return driverCandidates(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
}

UlmexLpt::UlmexLpt(QStringList candidates) : m_candidates(std::move(candidates))
{ }

bool UlmexLpt::load()
{
    if (isLoaded())
        return true;
    m_error.clear();
    restrictLibrarySearch();
    if (!loadLibrary())
        return false;
    if (m_bridge)
        return true;
    m_ready = resolveEntryPoints();
    return m_ready;
}

// Each place searched is listed with what was found there: nothing, a file
// skipped as unsafe, or a file that would not load (and why).
bool UlmexLpt::loadLibrary()
{
    QStringList places;
    for (const QString &candidate : std::as_const(m_candidates)) {
        const bool file = QDir::isAbsolutePath(candidate);
        if (file && !QFileInfo::exists(candidate)) {
            places << QCoreApplication::translate("UlmexLpt", "  %1: não existe").arg(describeCandidate(candidate));
            continue;
        }
        // The very file that was checked is loaded, not the path again, which
        // could lead elsewhere by then.
        QString toLoad = candidate;
        if (file) {
            const TrustedPath trusted = TrustedPath::check(candidate);
            if (!trusted.reason.isEmpty()) {
                places << QCoreApplication::translate("UlmexLpt", "  %1: ignorado, pois %2")
                              .arg(QDir::toNativeSeparators(candidate), trusted.reason);
                continue;
            }
            toLoad = trusted.path;
        }
        m_library.setFileName(toLoad);
        if (file && hostedByBridge(peMachineOf(toLoad)))
            return startBridge(toLoad);
        if (file)
            searchLibraryFolder(toLoad); // what it loads by name may sit beside it
        if (m_library.load())
            return true;
        places << (file ? QStringLiteral("  %1: %2").arg(describeCandidate(candidate), loadFailure(toLoad))
                        : QCoreApplication::translate("UlmexLpt", "  %1: não encontrado")
                              .arg(describeCandidate(candidate)));
    }
    m_error = QCoreApplication::translate("UlmexLpt", "Não foi possível carregar o driver %1.\n\n"
                                                      "Procurado em:\n%2\n\n%3")
                  .arg(driverFileName(), places.join(QLatin1Char('\n')), driverInstallHint());
    return false;
}

// The library's width, the bridge and what went wrong are all in the message,
// which is about the library found: no other place is tried.
bool UlmexLpt::startBridge(const QString &path)
{
    auto bridge = std::make_unique<DriverBridge>(path);
    QString failure;
    if (!bridge->start(failure)) {
        m_error = QCoreApplication::translate("UlmexLpt", "Não foi possível carregar o driver %1 por meio da "
                                                          "ponte %2 (o driver é de %3, e este programa é de %4):\n\n%5")
                      .arg(QDir::toNativeSeparators(path), BridgeProcess::programName(),
                           describePeMachine(peMachineOf(path)), describePeMachine(ownPeMachine()), failure);
        return false;
    }
    m_bridge = std::move(bridge);
    return true;
}

// Why a file that is there would not load: a Windows library built for the
// other width says so, anything else in the system's words.
QString UlmexLpt::loadFailure(const QString &path) const
{
    const PeMachine machine = peMachineOf(path);
    if (machine != PeMachine::NotPe && machine != ownPeMachine()) {
        return QCoreApplication::translate("UlmexLpt", "a biblioteca é de %1, e este programa é de %2")
            .arg(describePeMachine(machine), describePeMachine(ownPeMachine()));
    }
    return m_library.errorString();
}

bool UlmexLpt::resolveEntryPoints()
{
    auto resolve = [this](const char *name, auto &entry) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(m_library.resolve(name));
        if (!entry) {
            m_error = QCoreApplication::translate("UlmexLpt", "O driver %1 não tem a função %2.")
                          .arg(QDir::toNativeSeparators(m_library.fileName()), QString::fromLatin1(name));
        }
        return entry != nullptr;
    };
    return resolve("ConfigLpt", m_configLpt) && resolve("Dll_Acesso", m_dllAcesso) && resolve("Dll_Clear", m_dllClear)
           && resolve("Dll_PosCur", m_dllPosCur);
}
