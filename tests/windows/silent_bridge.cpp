// Stands in for the bridge as a vendor library that blocks in its load leaves
// it: it says nothing and does not end, but appends a line to the file named
// by SILENT_BRIDGE_BEAT every 100 ms (for two minutes at most), so a test can
// tell whether it still runs.

#include <cstdio>
#include <cstdlib>

#include <windows.h>

int main()
{
    const char *beat = std::getenv("SILENT_BRIDGE_BEAT");
    for (int i = 0; i < 1200; ++i) {
        if (std::FILE *file = beat ? std::fopen(beat, "ab") : nullptr) {
            std::fputs("batida\n", file);
            std::fclose(file);
        }
        ::Sleep(100);
    }
    return 0;
}
