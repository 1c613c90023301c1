/*
 * Overwrites characters in place at the cursor, so a write neither wraps to the other line nor
 * lengthens the one it is on.
 */
#include "terminaldisplay.h"

#include "base/windows1252.h"

#include <algorithm>

void TerminalDisplay::clear()
{
    m_lines.fill(QString(Columns, u' '));
    m_line = 0;
    m_column = 0;
}

void TerminalDisplay::moveCursor(int line, int column)
{
    m_line = std::clamp(line, 0, Lines - 1);
    m_column = std::clamp(column, 0, Columns - 1);
}

void TerminalDisplay::write(QByteArrayView bytes)
{
    // Windows-1252 has one byte per character, so characters[i] belongs to bytes[i].
    const QString characters = fromWindows1252(bytes);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\b') {
            m_column = std::max(0, m_column - 1);
        } else if (m_column < Columns) {
            m_lines[m_line][m_column] = characters[i];
            ++m_column;
        }
    }
}
