/*
 * Converts between UTF-16 and the ANSI code page, in each direction measuring first and then
 * filling a buffer resized to fit.
 */
#include "drivertext.h"

#include <windows.h>

void toDriverText(QStringView text, QByteArray &bytes)
{
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = static_cast<int>(text.size());
    // No best fit: a character the code page lacks is '?', never a look-alike.
    const int size = length == 0 ? 0 : ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, nullptr);
    // The API treats a zero length as an error, so empty text skips it; resizing to 0 still clears
    // what the caller's buffer held.
    bytes.resize(size);
    if (size > 0)
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, "?", nullptr);
}

void fromDriverText(QByteArrayView bytes, QString &text)
{
    const int length = static_cast<int>(bytes.size());
    const int size = length == 0 ? 0 : ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    // The size counts UTF-16 units, which can be fewer than the bytes when the code page uses two
    // bytes for a character.
    text.resize(size);
    if (size > 0)
        ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t *>(text.data()), size);
}
