#include "logplace.h"

#include <QDir>

LogPlace LogPlace::find()
{
    // Set by systemd for a service whose standard error it reads.
    const bool journal = !qEnvironmentVariableIsEmpty("JOURNAL_STREAM");
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return {journal, state + QStringLiteral("/lumicador")};
}
