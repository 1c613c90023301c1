/*
 * Returns an empty account, so the checking user's own files apply.
 */
#include "setupaccount.h"

SetupAccount SetupAccount::ofInstalledStart()
{
    return {};
}
