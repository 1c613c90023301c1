#pragma once

#include <cstdint>

// Calls a driver entry point with `count` arguments (at most three, each
// widened to a machine word) and returns its result. On 32-bit Windows an entry
// point of the Windows API's convention (__stdcall) takes its arguments off the
// stack and one of the C convention (__cdecl) leaves them: the stack pointer is
// put back as it was before the call either way, so both are called rightly.
// On 64-bit Windows there is one convention.
extern "C" int lumicador_entry_call(const void *entry, unsigned count, std::uintptr_t a, std::uintptr_t b,
                                    std::uintptr_t c);
