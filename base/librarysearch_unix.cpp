#include "librarysearch.h"

// The dynamic loader never looks in the current directory unless told to, and
// a library's own dependencies come from its run path.
void restrictLibrarySearch()
{ }

void searchLibraryFolder(const QString &)
{ }
