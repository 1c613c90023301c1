#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

// Windows helpers without Qt, shared by the driver link, the bridge, the
// simulator and the catalogue (their own small library, lumicador_winsystem).

// Text between the system's UTF-16 and UTF-8.
std::string utf8(const std::wstring &text);
std::wstring utf16(const std::string &text);
// The system's own words for an error code, in the user's language.
std::string systemMessage(DWORD error);
// The user a process runs as: the bytes of its SID, empty when unknown.
std::vector<BYTE> userOf(HANDLE process);
// The same for an access token.
std::vector<BYTE> userOfToken(HANDLE token);
// The same, as text ("S-1-5-21-..."); empty when unknown.
std::wstring userSidText(HANDLE process);
// A security descriptor that gives this user full access and nobody else any,
// but what the entries in `others` allow (SDDL, as "(A;;RC;;;WD)"). Null when
// it cannot be made (the system's error is then the last one).
std::shared_ptr<void> userOnlySecurity(const std::wstring &others = {});
// Whether the process runs as the same user as this one.
bool runsAsThisUser(DWORD processId);

// An overlapped call's state, with an event of its own.
struct OverlappedCall : OVERLAPPED
{
    OverlappedCall() : OVERLAPPED{} { hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~OverlappedCall() { ::CloseHandle(hEvent); }
    OverlappedCall(const OverlappedCall &) = delete;
    OverlappedCall &operator=(const OverlappedCall &) = delete;
};
// Waits at most `waitMs` for an overlapped call on `file` that returned
// `started`, cancelling it then. The bytes moved, or nothing when it failed or
// was cancelled before moving any; `timedOut` says whether the wait ran out.
std::optional<DWORD> finishCall(HANDLE file, OverlappedCall &call, BOOL started, DWORD waitMs,
                                bool *timedOut = nullptr);
