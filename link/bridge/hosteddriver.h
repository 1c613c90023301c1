#pragma once

#include <cstdint>
#include <string>

// The driver library as the bridge holds it: loaded from the path it is given
// (its own folder and the system's for what it needs, never the current
// directory or PATH), its four entry points looked up by their plain names,
// then by the names 32-bit compilers give the Windows API's convention
// (_ConfigLpt@8, ConfigLpt@8...). Entry points of either 32-bit convention are called
// rightly (see entrycall.h).
class HostedDriver
{
public:
    // Loads the library; on failure, `error` says why, for a person to read.
    bool load(const std::wstring &path, std::string &error);

    int configLpt(std::int16_t port, std::int16_t timeout);
    int acesso(char *frame);
    int clear(std::uint8_t terminal);
    int posCur(std::uint8_t terminal, std::uint8_t line, std::uint8_t column);

private:
    struct Entry
    {
        const char *name;
        unsigned arguments;
        const void *address = nullptr;
    };
    int call(const Entry &entry, std::uintptr_t a, std::uintptr_t b = 0, std::uintptr_t c = 0);

    Entry m_configLpt{"ConfigLpt", 2};
    Entry m_acesso{"Dll_Acesso", 1};
    Entry m_clear{"Dll_Clear", 1};
    Entry m_posCur{"Dll_PosCur", 3};
};
