#pragma once

#include <string>
#include <vector>

#include <windows.h>

// Windows helpers shared by the driver link and the bridge.

// Text between the system's UTF-16 and UTF-8.
std::string utf8(const std::wstring &text);
std::wstring utf16(const std::string &text);
// The system's own words for an error code, in the user's language.
std::string systemMessage(DWORD error);
// The user a process runs as: the bytes of its SID, empty when unknown.
std::vector<BYTE> userOf(HANDLE process);
// The same, as text ("S-1-5-21-..."); empty when unknown.
std::wstring userSidText(HANDLE process);
