#include "hosteddriver.h"

#include "base/winsystem/winsystem.h"
#include "link/bridge/entrycall.h"

#include <windows.h>

namespace {

// The names an entry point of the Windows API's convention gets from 32-bit
// compilers: _Name@bytes of arguments (Microsoft's), Name@bytes (GNU's).
std::string decoratedName(const char *name, unsigned arguments, bool underscore)
{
    std::string decorated(underscore ? "_" : "");
    decorated.append(name).append(1, '@').append(std::to_string(arguments * 4));
    return decorated;
}

std::uintptr_t signExtended(std::int16_t value)
{
    return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(value));
}

} // namespace

// The library's folder, checked by the program before it was handed here, is
// searched for what the library loads by name, then and later.
bool HostedDriver::load(const std::wstring &path, std::string &error)
{
    if (const std::size_t end = path.find_last_of(L"\\/"); end != std::wstring::npos)
        ::AddDllDirectory(path.substr(0, end + 1).c_str());
    HMODULE library = ::LoadLibraryExW(path.c_str(), nullptr,
                                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) {
        std::string reason = systemMessage(::GetLastError());
        if (const std::size_t insert = reason.find("%1"); insert != std::string::npos)
            reason.replace(insert, 2, "o arquivo"); // some of the system's words name the file there
        error = "Não foi possível carregar " + utf8(path) + ": " + reason;
        return false;
    }
    for (Entry *entry : {&m_configLpt, &m_acesso, &m_clear, &m_posCur}) {
        FARPROC address = ::GetProcAddress(library, entry->name);
        for (const bool underscore : {true, false}) {
            if (!address)
                address = ::GetProcAddress(library, decoratedName(entry->name, entry->arguments, underscore).c_str());
        }
        if (!address) {
            error = "O driver " + utf8(path) + " não tem a função " + entry->name + " (nem "
                    + decoratedName(entry->name, entry->arguments, true) + ", nem "
                    + decoratedName(entry->name, entry->arguments, false) + ").";
            return false;
        }
        entry->address = reinterpret_cast<const void *>(address);
    }
    return true;
}

int HostedDriver::configLpt(std::int16_t port, std::int16_t timeout)
{
    return call(m_configLpt, signExtended(port), signExtended(timeout));
}

int HostedDriver::acesso(char *frame)
{
    return call(m_acesso, reinterpret_cast<std::uintptr_t>(frame));
}

int HostedDriver::clear(std::uint8_t terminal)
{
    return call(m_clear, terminal);
}

int HostedDriver::posCur(std::uint8_t terminal, std::uint8_t line, std::uint8_t column)
{
    return call(m_posCur, terminal, line, column);
}

int HostedDriver::call(const Entry &entry, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c)
{
    return lumicador_entry_call(entry.address, entry.arguments, a, b, c);
}
