/*
 * One non-empty variable is enough, so Wayland without X counts.
 */
#include "display.h"

#include <QString>

bool windowSystemPresent()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
