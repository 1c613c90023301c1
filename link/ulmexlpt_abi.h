#pragma once

// The terminal port driver's entry points, as every driver library exports them.
// The command entry gets a zero-terminated frame that it may overwrite within its
// length; of its result only the low 16 bits count, as a signed key code.

#if defined(_WIN32) && !defined(_WIN64)
#define ULMEX_CALL __stdcall
#else
#define ULMEX_CALL
#endif

#if defined(_WIN32)
#define ULMEX_EXPORT __declspec(dllexport)
#else
#define ULMEX_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
using ConfigLptFn = int(ULMEX_CALL *)(short port, short timeout);
using DllAcessoFn = int(ULMEX_CALL *)(char *frame);
using DllClearFn = int(ULMEX_CALL *)(unsigned char terminal);
using DllPosCurFn = int(ULMEX_CALL *)(unsigned char terminal, unsigned char line, unsigned char column);
}

// For the libraries that implement the entry points.
#define ULMEX_DECLARE_ENTRY_POINTS                                                                                     \
    extern "C" {                                                                                                       \
    ULMEX_EXPORT int ULMEX_CALL ConfigLpt(short port, short timeout);                                                  \
    ULMEX_EXPORT int ULMEX_CALL Dll_Acesso(char *frame);                                                               \
    ULMEX_EXPORT int ULMEX_CALL Dll_Clear(unsigned char terminal);                                                     \
    ULMEX_EXPORT int ULMEX_CALL Dll_PosCur(unsigned char terminal, unsigned char line, unsigned char column);          \
    }
