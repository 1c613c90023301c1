/*
 * Calls the entry point through a function type chosen by the argument count; counts other than 1
 * and 2 take the three-argument form, which passes all three words.
 */
#include "link/bridge/entrycall.h"

extern "C" int lumicador_entry_call(const void *entry, unsigned count, std::uintptr_t a, std::uintptr_t b,
                                    std::uintptr_t c)
{
    using One = int (*)(std::uintptr_t);
    using Two = int (*)(std::uintptr_t, std::uintptr_t);
    using Three = int (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t);
    switch (count) {
    case 1:
        return reinterpret_cast<One>(entry)(a);
    case 2:
        return reinterpret_cast<Two>(entry)(a, b);
    default:
        return reinterpret_cast<Three>(entry)(a, b, c);
    }
}
