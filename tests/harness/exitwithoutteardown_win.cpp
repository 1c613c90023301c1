// A test program on Windows leaves as soon as its tests have reported, without
// the C runtime's exit handlers.
//
// At exit, libstdc++'s handler that deletes its thread-exit key waits for a
// lock of winpthreads' keys (pthread_key_delete), and under Wine it sometimes
// waits forever, every other thread long gone: a test program that had ended
// and threads of the catalogue's started and stopped in its tests hung so in
// about one run in six, and its test then ran out of time. The programs
// themselves were not seen to hang so (their close, timed 18 times). The
// program's start calls exit() once main() has returned; linked with
// --wrap=exit, that call comes here: what the program wrote is flushed, and
// the process ends with main's status.

#include <cstdio>
#include <cstdlib>

extern "C" [[noreturn]] void __wrap_exit(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}
