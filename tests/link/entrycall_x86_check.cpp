// The bridge's 32-bit entry call, run on 32-bit x86 code (under an emulator
// where the machine runs none): entry points of the Windows API's convention
// and of the C one, with one to three arguments, give their results, get
// their arguments in order, and leave the caller's stack and registers as
// they were, call after call. Exits 0 when all of it holds.

#include "link/bridge/entrycall.h"

#include <cstdio>
#include <cstring>

namespace {

int failures = 0;

#define STDCALL __attribute__((stdcall))
#define CDECL __attribute__((cdecl))

extern "C" {
STDCALL int configStd(short port, short timeout) { return port * 1000 + timeout; }
CDECL int configC(short port, short timeout) { return port * 1000 + timeout; }
STDCALL int accessStd(char *frame) { frame[0] = 'x'; return static_cast<int>(std::strlen(frame)); }
CDECL int accessC(char *frame) { frame[0] = 'x'; return static_cast<int>(std::strlen(frame)); }
STDCALL int posStd(unsigned char t, unsigned char l, unsigned char c) { return t * 10000 + l * 100 + c; }
CDECL int posC(unsigned char t, unsigned char l, unsigned char c) { return t * 10000 + l * 100 + c; }
}

void expect(const char *what, int got, int want)
{
    if (got != want) {
        std::fprintf(stderr, "%s: got %d, want %d\n", what, got, want);
        ++failures;
    }
}

// Values kept across the calls, in registers and on the stack, must survive.
void callAll(int round)
{
    volatile int guard = 0x5A5A0000 + round;
    char frame[] = "\xFE" "00K";
    const auto a = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(short{-3}));
    expect("stdcall, 2 arguments", lumicador_entry_call(reinterpret_cast<const void *>(configStd), 2, 888, 500, 0), 888500);
    expect("cdecl, 2 arguments", lumicador_entry_call(reinterpret_cast<const void *>(configC), 2, 888, 500, 0), 888500);
    expect("stdcall, a negative short", lumicador_entry_call(reinterpret_cast<const void *>(configStd), 2, a, 7, 0), -2993);
    expect("stdcall, 1 argument", lumicador_entry_call(reinterpret_cast<const void *>(accessStd), 1,
                                                       reinterpret_cast<std::uintptr_t>(frame), 0, 0), 4);
    expect("cdecl, 1 argument", lumicador_entry_call(reinterpret_cast<const void *>(accessC), 1,
                                                     reinterpret_cast<std::uintptr_t>(frame), 0, 0), 4);
    expect("the frame written by the entry point", frame[0], 'x');
    expect("stdcall, 3 arguments", lumicador_entry_call(reinterpret_cast<const void *>(posStd), 3, 1, 2, 3), 10203);
    expect("cdecl, 3 arguments", lumicador_entry_call(reinterpret_cast<const void *>(posC), 3, 1, 2, 3), 10203);
    expect("the caller's stack", guard, 0x5A5A0000 + round);
}

} // namespace

int main()
{
    static_assert(sizeof(void *) == 4, "a check of the 32-bit entry call");
    for (int round = 0; round < 10000 && failures == 0; ++round)
        callAll(round);
    if (failures == 0)
        std::printf("32-bit entry calls: both conventions, 10000 rounds\n");
    return failures == 0 ? 0 : 1;
}
