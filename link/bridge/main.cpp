// lumicador-ponte: hosts a terminal port driver library that the program
// cannot load itself (a 32-bit UlmexLpt.dll beside a 64-bit program) and
// serves the program's calls to it over a named pipe.
//
//   lumicador-ponte --canal \\.\pipe\NAME --driver C:\...\UlmexLpt.dll
//
// Says "pronto" on its standard output once the library is loaded and the pipe
// made, or why not on its standard error (exit code 1). Ends when the program
// closes the pipe, or when no program comes to it within ten seconds.

#include "base/winsystem/winsystem.h"
#include "link/bridge/bridge.h"
#include "link/bridge/hosteddriver.h"
#include "link/bridge/pipeserver.h"

#include <cstdio>
#include <cwchar>
#include <map>
#include <string>

#include <shellapi.h>

namespace {

constexpr DWORD clientWaitMs = 10000;

std::map<std::wstring, std::wstring> options()
{
    int count = 0;
    wchar_t **arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::map<std::wstring, std::wstring> found;
    for (int i = 1; i + 1 < count; i += 2)
        found[arguments[i]] = arguments[i + 1];
    ::LocalFree(arguments);
    return found;
}

int fail(const std::string &message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

} // namespace

int main()
{
    // Whatever the driver library loads by name comes from the system's folders,
    // or from the library's own (added at its load).
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS);
    std::map<std::wstring, std::wstring> given = options();
    const DWORD client = given.count(L"--cliente") ? std::wcstoul(given[L"--cliente"].c_str(), nullptr, 10) : 0;
    if (given.size() != 3 || !given.count(L"--canal") || !given.count(L"--driver") || client == 0) {
        std::fprintf(stderr, "uso: lumicador-ponte --canal \\\\.\\pipe\\NOME --driver ARQUIVO.dll --cliente PID\n");
        return 2;
    }
    std::string error;
    HostedDriver driver;
    if (!driver.load(given[L"--driver"], error))
        return fail(error);
    PipeServer pipe;
    if (!pipe.create(given[L"--canal"], error))
        return fail(error);
    std::printf("pronto\n");
    std::fflush(stdout);
    if (!pipe.waitForClient(clientWaitMs))
        return fail("Nenhum programa veio ao canal.");
    if (const DWORD came = pipe.clientProcess(); came != client)
        return fail("O processo " + std::to_string(came) + " veio ao canal no lugar do Lumicador (processo "
                    + std::to_string(client) + "): recusado, sem nenhuma chamada ao driver.");
    serveDriverCalls(pipe, driver);
    return 0;
}
