#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>

// A terminal's two-line, 20-column character display and its cursor.
// Text is written at the cursor byte by byte: byte 8 steps the cursor back,
// every other byte shows its Windows-1252 character and moves it on. Past the
// last column nothing more is shown and the cursor stays past the end.
class TerminalDisplay
{
public:
    static constexpr int Lines = 2;
    static constexpr int Columns = 20;

    TerminalDisplay() { clear(); }

    void clear();
    void moveCursor(int line, int column); // clamped into the display
    void write(QByteArrayView bytes);

    QString line(int index) const { return m_lines.at(index); }
    int cursorLine() const { return m_line; }
    int cursorColumn() const { return m_column; } // Columns when past the end

private:
    std::array<QString, Lines> m_lines;
    int m_line = 0;
    int m_column = 0;
};
