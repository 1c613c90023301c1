/*
 * Answers yes without a test, as Windows has its desktop.
 */
#include "display.h"

bool windowSystemPresent()
{
    return true;
}
