// A driver library for the tests: records every call with its arguments and the
// exact frame bytes, and answers key polls from a script of key codes.

#include "link/ulmexlpt_abi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

ULMEX_DECLARE_ENTRY_POINTS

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

void record(const char *format, int a, int b = 0, int c = 0)
{
    char line[64];
    std::snprintf(line, sizeof line, format, a, b, c);
    calls.emplace_back(line);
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

} // namespace

int ULMEX_CALL ConfigLpt(short port, short timeout)
{
    record("ConfigLpt(%d,%d)", port, timeout);
    return 0;
}

int ULMEX_CALL Dll_Acesso(char *frame)
{
    calls.push_back("Dll_Acesso(" + hexBytes(frame) + ")");
    const bool keyPoll = std::strlen(frame) == 4 && frame[3] == 'K';
    // Only within the frame's length, as a driver may.
    const std::size_t length = std::strlen(frame);
    std::memcpy(frame, overwrite.data(), std::min(length, overwrite.size()));
    overwrite.clear();
    if (!keyPoll)
        return displayAnswer;
    if (keys.empty())
        return 0;
    const int key = keys.front();
    keys.pop_front();
    return key;
}

int ULMEX_CALL Dll_Clear(unsigned char terminal)
{
    record("Dll_Clear(%d)", terminal);
    return 0;
}

#ifndef RECORDER_WITHOUT_POSCUR
int ULMEX_CALL Dll_PosCur(unsigned char terminal, unsigned char line, unsigned char column)
{
    record("Dll_PosCur(%d,%d,%d)", terminal, line, column);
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
