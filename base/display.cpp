/*
 * Rules out Qt's displayless platforms by name, then asks the window system; an unset variable
 * passes.
 */
#include "display.h"

#include <QString>

bool displayAvailable()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal")))
        return false;
    return windowSystemPresent();
}
