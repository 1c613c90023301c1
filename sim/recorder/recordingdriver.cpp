// A driver library for the tests: records every call with its arguments and the
// exact frame bytes, and answers key polls from a script of key codes.
//
// Loaded by a program the test cannot reach into (the program itself, or the
// bridge that hosts the library), it works from its environment instead:
// RECORDER_LOG names a file that gets every call but the key polls, a line a
// call, and RECORDER_KEYS holds key codes in hexadecimal ("31 32 08") that
// terminal 0's key polls get once the idle message has been written to it
// (after its first cursor move); RECORDER_KEYS_FILE names a file whose lines
// of such codes, added while the host runs, are taken as they come, for a
// test that types at moments of its own (a line "1: 31 0D" for terminal 1's
// key polls, which take it at once). With RECORDER_CLOCK set, each line of the
// log ends with when the call came, " @" and microseconds since 1970, for a
// benchmark to time what followed it. On Windows, RECORDER_HELPER names a library
// that ConfigLpt loads by bare name, as some vendors' drivers load their own
// helpers, recording whether it was found. RECORDER_CONFIG_SLEEP_MS makes
// ConfigLpt take that long, as a driver stuck on its port; RECORDER_CRASH_AT
// makes that call of Dll_Acesso write through a null pointer, as a driver
// that crashes its host. On Windows, a file recorder.env
// beside the library ("NAME=value" lines) adds to that environment, for a host
// whose environment the test cannot set (a service, started by the system).

#include "link/ulmexlpt_abi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

// The entry points as the build asks: RECORDER_CDECL, of the C convention
// rather than the Windows API's (which only 32-bit Windows tells apart);
// RECORDER_DECORATED_NAMES, under the names a 32-bit Microsoft compiler gives
// the Windows API's convention (_Name@bytes), which the 32-bit build exports
// by a .def file and the 64-bit one names here.
#ifdef RECORDER_CDECL
#define RECORDER_CALL __cdecl
#else
#define RECORDER_CALL ULMEX_CALL
#endif
#if defined(RECORDER_DECORATED_NAMES) && !defined(_WIN64)
#define RECORDER_ENTRY extern "C" int RECORDER_CALL
#else
#define RECORDER_ENTRY extern "C" ULMEX_EXPORT int RECORDER_CALL
#endif
#if defined(RECORDER_DECORATED_NAMES) && defined(_WIN64)
#define RECORDER_NAME(name) __asm__(name)
#else
#define RECORDER_NAME(name)
#endif

RECORDER_ENTRY ConfigLpt(short port, short timeout) RECORDER_NAME("_ConfigLpt@8");
RECORDER_ENTRY Dll_Acesso(char *frame) RECORDER_NAME("_Dll_Acesso@4");
RECORDER_ENTRY Dll_Clear(unsigned char terminal) RECORDER_NAME("_Dll_Clear@4");
RECORDER_ENTRY Dll_PosCur(unsigned char terminal, unsigned char line, unsigned char column)
    RECORDER_NAME("_Dll_PosCur@12");

extern "C" {
ULMEX_EXPORT void Rec_Reset();
ULMEX_EXPORT void Rec_ClearCalls();
ULMEX_EXPORT int Rec_Count();
ULMEX_EXPORT const char *Rec_Call(int index);
ULMEX_EXPORT void Rec_QueueKey(int code);
ULMEX_EXPORT void Rec_OverwriteNextFrame(const char *bytes);
}

namespace {

// What a display frame gets back: any value, since the caller must drop it.
constexpr int displayAnswer = 0x7777;

std::vector<std::string> calls;
std::deque<int> keys;
std::string overwrite;

#ifdef _WIN32
void readEnvironmentFile()
{
    HMODULE self = nullptr;
    char path[MAX_PATH];
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<const char *>(&readEnvironmentFile), &self)
        || ::GetModuleFileNameA(self, path, MAX_PATH) - 1 >= MAX_PATH - 1) // failed, or cut short
        return;
    std::string file(path);
    file.replace(file.find_last_of('\\') + 1, std::string::npos, "recorder.env");
    std::FILE *settings = std::fopen(file.c_str(), "rb");
    if (!settings)
        return;
    for (char line[1024]; std::fgets(line, sizeof line, settings);) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (std::strchr(line, '='))
            ::_putenv(line);
    }
    std::fclose(settings);
}
#else
void readEnvironmentFile()
{ }
#endif

// The environment's script, when there is one.
struct Script
{
    std::FILE *log = nullptr;
    bool clock = false;      // each logged line says when
    std::deque<int> keys[2]; // terminal 0's once released; terminal 1's from the file
    bool released = false;
    const char *keysFile = nullptr;
    long keysFileRead = 0; // bytes of whole lines taken from it

    Script()
    {
        readEnvironmentFile();
        keysFile = std::getenv("RECORDER_KEYS_FILE");
        if (const char *path = std::getenv("RECORDER_LOG"))
            log = std::fopen(path, "ab");
        clock = std::getenv("RECORDER_CLOCK") != nullptr;
        if (const char *codes = std::getenv("RECORDER_KEYS"))
            take(codes);
    }

    void take(const char *codes, int terminal = 0)
    {
        for (char *next = nullptr;; codes = next) {
            const long code = std::strtol(codes, &next, 16);
            if (next == codes)
                break;
            keys[terminal].push_back(static_cast<int>(code));
        }
    }

    // The lines added to the keys file since it was last read.
    void takeAddedLines()
    {
        std::FILE *file = keysFile ? std::fopen(keysFile, "rb") : nullptr;
        if (!file)
            return;
        std::string added;
        char chunk[256];
        std::fseek(file, keysFileRead, SEEK_SET);
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            added.append(chunk, got);
        std::fclose(file);
        added.erase(added.find_last_of('\n') + 1); // a line still being written waits
        keysFileRead += static_cast<long>(added.size());
        for (std::size_t start = 0; start < added.size();) {
            const std::size_t end = added.find('\n', start);
            const std::string line = added.substr(start, end - start);
            const bool second = line.rfind("1:", 0) == 0;
            take(line.c_str() + (second ? 2 : 0), second ? 1 : 0);
            start = end + 1;
        }
    }
};

Script &script()
{
    static Script *const instance = new Script; // kept: the host may end without unloading
    return *instance;
}

void keep(std::string line)
{
    if (std::FILE *log = script().log) {
        if (script().clock) {
            const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
            line += " @" + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(since1970).count());
        }
        std::fprintf(log, "%s\n", line.c_str());
        std::fflush(log);
    } else {
        calls.push_back(std::move(line));
    }
}

void record(const char *format, int a, int b = 0, int c = 0)
{
    char line[64];
    std::snprintf(line, sizeof line, format, a, b, c);
    keep(line);
}

int nextKey(int terminal)
{
    if (script().log)
        script().takeAddedLines();
    if (script().log && (terminal < 0 || terminal > 1 || (terminal == 0 && !script().released)))
        return 0;
    std::deque<int> &queue = script().log ? script().keys[terminal] : keys;
    if (queue.empty())
        return 0;
    const int key = queue.front();
    queue.pop_front();
    return key;
}

std::string hexBytes(const char *frame)
{
    std::string hex;
    for (const char *p = frame; *p; ++p) {
        char byte[4];
        std::snprintf(byte, sizeof byte, hex.empty() ? "%02X" : " %02X", static_cast<unsigned char>(*p));
        hex += byte;
    }
    return hex;
}

#ifdef _WIN32
void loadHelper()
{
    if (const char *helper = std::getenv("RECORDER_HELPER"))
        keep(std::string("Ajudante(") + helper + (::LoadLibraryA(helper) ? ",ok)" : ",falhou)"));
}
#else
void loadHelper()
{ }
#endif

} // namespace

int RECORDER_CALL ConfigLpt(short port, short timeout)
{
    record("ConfigLpt(%d,%d)", port, timeout);
    loadHelper();
    if (const char *ms = std::getenv("RECORDER_CONFIG_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    return 0;
}

int RECORDER_CALL Dll_Acesso(char *frame)
{
    static long calls = 0;
    if (const char *crashAt = std::getenv("RECORDER_CRASH_AT"); crashAt && ++calls == std::atol(crashAt)) {
        volatile int *nowhere = reinterpret_cast<volatile int *>(std::strtoul("0", nullptr, 10));
        *nowhere = 1;
    }
    const bool keyPoll = std::strlen(frame) == 4 && frame[3] == 'K';
    const int terminal = keyPoll ? (frame[1] - '0') * 10 + (frame[2] - '0') : -1;
    if (!keyPoll || !script().log)
        keep("Dll_Acesso(" + hexBytes(frame) + ")");
    // Only within the frame's length, as a driver may.
    const std::size_t length = std::strlen(frame);
    std::memcpy(frame, overwrite.data(), std::min(length, overwrite.size()));
    overwrite.clear();
    return keyPoll ? nextKey(terminal) : displayAnswer;
}

int RECORDER_CALL Dll_Clear(unsigned char terminal)
{
    record("Dll_Clear(%d)", terminal);
    return 0;
}

#ifndef RECORDER_WITHOUT_POSCUR
int RECORDER_CALL Dll_PosCur(unsigned char terminal, unsigned char line, unsigned char column)
{
    record("Dll_PosCur(%d,%d,%d)", terminal, line, column);
    script().released = script().released || terminal == 0;
    return 0;
}
#endif

void Rec_Reset()
{
    calls.clear();
    keys.clear();
    overwrite.clear();
}

void Rec_ClearCalls()
{
    calls.clear();
}

int Rec_Count()
{
    return static_cast<int>(calls.size());
}

const char *Rec_Call(int index)
{
    return index >= 0 && index < Rec_Count() ? calls[index].c_str() : "";
}

void Rec_QueueKey(int code)
{
    keys.push_back(code);
}

void Rec_OverwriteNextFrame(const char *bytes)
{
    overwrite = bytes;
}
