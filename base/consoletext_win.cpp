/*
 * Takes one of two routes per call: a real console gets the UTF-16 text directly, while a file or
 * pipe gets bytes that inCodePage converts and the C stream writes.
 */
#include "consoletext.h"

#include <windows.h>

#include <vector>

namespace {

std::vector<char> inCodePage(const QString &text, UINT page)
{
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    // The first call only measures. Empty text or a failed conversion gives size 0 and so an empty
    // vector.
    const int size = ::WideCharToMultiByte(page, 0, wide, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::vector<char> bytes(static_cast<size_t>(size > 0 ? size : 0));
    if (size > 0)
        ::WideCharToMultiByte(page, 0, wide, static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

void printText(std::FILE *stream, const QString &text)
{
    // The console call bypasses the stream's buffer, so anything already buffered must go out
    // first or it would appear after this text.
    std::fflush(stream);
    HANDLE out = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, which is how a redirected stream is told
    // apart.
    if (out && out != INVALID_HANDLE_VALUE && ::GetConsoleMode(out, &mode)) {
        DWORD written = 0;
        ::WriteConsoleW(out, text.utf16(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const UINT console = ::GetConsoleOutputCP();
    const std::vector<char> bytes = inCodePage(text, console != 0 ? console : ::GetACP());
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}
