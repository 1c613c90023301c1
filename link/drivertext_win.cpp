#include "drivertext.h"

#include "base/windows1252.h"

#include <windows.h>

namespace {

// Whether the system's ANSI code page is single-byte, as the terminals are.
// UTF-8 (65001) and the multi-byte ones (936...) would split a character, the
// frame marker among them, into several bytes.
bool ansiIsSingleByte()
{
    static const bool single = [] {
        CPINFO info{};
        return ::GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 1;
    }();
    return single;
}

} // namespace

void toDriverText(QStringView text, QByteArray &bytes)
{
    if (!ansiIsSingleByte())
        return toWindows1252(text, bytes);
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = static_cast<int>(text.size());
    // No best fit: a character the code page lacks is '?', never a look-alike.
    const int size = length == 0 ? 0
                                 : ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0,
                                                         nullptr, nullptr);
    bytes.resize(size);
    if (size > 0)
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, "?", nullptr);
}

void fromDriverText(QByteArrayView bytes, QString &text)
{
    if (!ansiIsSingleByte())
        return fromWindows1252(bytes, text);
    const int length = static_cast<int>(bytes.size());
    const int size = length == 0 ? 0 : ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    text.resize(size);
    if (size > 0)
        ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t *>(text.data()), size);
}
