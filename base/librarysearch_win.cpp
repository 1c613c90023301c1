#include "librarysearch.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

void restrictLibrarySearch()
{
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

// The folder stays searched while the process runs, as the library stays loaded.
void searchLibraryFolder(const QString &libraryPath)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(libraryPath).absolutePath());
    ::AddDllDirectory(reinterpret_cast<const wchar_t *>(folder.utf16()));
}
