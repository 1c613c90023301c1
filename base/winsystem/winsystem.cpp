/*
 * Wraps Windows calls in functions that return owned C++ values and release the system's handles
 * and buffers themselves. A process's user comes from its access token as SID bytes, which are
 * compared to tell users apart or turned into text for a security descriptor. Overlapped calls end
 * in one function, which does not return while the system may still write to the call's state.
 */
#include "base/winsystem/winsystem.h"

#include <sddl.h>

std::string utf8(const std::wstring &text)
{
    // The length is passed, so no terminator is counted or written and embedded nulls survive;
    // empty text gives size 0 and an empty result.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                           nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::wstring utf16(const std::string &text)
{
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                              | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // When the system has no text for a code, say 12345, the message is "erro 12345".
    std::wstring message = length > 0 ? std::wstring(text, length) : L"erro " + std::to_wstring(error);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return utf8(message);
}

std::vector<BYTE> userOf(HANDLE process)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    std::vector<BYTE> sid = userOfToken(token);
    ::CloseHandle(token);
    return sid;
}

std::vector<BYTE> userOfToken(HANDLE token)
{
    // This call is expected to fail: it only reports the size the buffer needs.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    std::vector<BYTE> sid;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const PSID user = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
        const auto *bytes = static_cast<const BYTE *>(user);
        // The SID lies inside the buffer, which is gone after this call, so its bytes are copied
        // out.
        sid.assign(bytes, bytes + ::GetLengthSid(user));
    }
    return sid;
}

std::wstring userSidText(HANDLE process)
{
    std::vector<BYTE> user = userOf(process);
    wchar_t *text = nullptr;
    if (user.empty() || !::ConvertSidToStringSidW(user.data(), &text))
        return {};
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

std::shared_ptr<void> userOnlySecurity(const std::wstring &others)
{
    const std::wstring user = userSidText(::GetCurrentProcess());
    // P keeps inherited entries out; GA grants this user everything, and the entries in `others`
    // follow in the same list.
    const std::wstring sddl = L"D:P(A;;GA;;;" + user + L")" + others;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (user.empty()
        || !::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return {};
    return std::shared_ptr<void>(descriptor, ::LocalFree);
}

bool runsAsThisUser(DWORD processId)
{
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return false;
    const std::vector<BYTE> user = userOf(process);
    ::CloseHandle(process);
    // Two failed lookups would both be empty and compare equal, hence the first test.
    return !user.empty() && user == userOf(::GetCurrentProcess());
}

std::optional<DWORD> finishCall(HANDLE file, OverlappedCall &call, BOOL started, DWORD waitMs, bool *timedOut)
{
    if (timedOut)
        *timedOut = false;
    // The last error must still be the one from the caller's own call, so no other system call may
    // come before this test.
    if (!started && ::GetLastError() != ERROR_IO_PENDING)
        return std::nullopt;
    switch (::WaitForSingleObject(call.hEvent, waitMs)) {
    case WAIT_OBJECT_0:
        break;
    case WAIT_TIMEOUT:
        ::CancelIoEx(file, &call);
        if (timedOut)
            *timedOut = true;
        break;
    default: // the wait itself failed: the call is cancelled, and has failed
        ::CancelIoEx(file, &call);
        while (!HasOverlappedIoCompleted(&call))
            ::Sleep(1); // the system writes to `call` until then
        return std::nullopt;
    }
    DWORD moved = 0;
    // TRUE also waits for a cancelled call to end, so `call` can be destroyed afterwards. A call
    // that completed before the cancel reached it still returns its bytes, with `timedOut` set.
    if (::GetOverlappedResult(file, &call, &moved, TRUE))
        return moved;
    return std::nullopt;
}
