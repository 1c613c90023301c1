/*
 * Paints a copy of the terminal's display as a fixed grid of character cells and sends typed keys
 * out as one-byte codes. setDisplay stores the new contents and schedules a repaint; painting and
 * the size hint share the same cell measures, so the grid fills the widget exactly. Key presses go
 * through keyCode to the keyTyped signal and do not touch the display here.
 */
#include "lcdwidget.h"

#include "base/windows1252.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int cellWidth = 17;
constexpr int cellHeight = 28;
constexpr int cellGap = 2;
constexpr int margin = 14;

const QColor backlight(0x9c, 0xc8, 0x3a);
const QColor unlitCell(0x8f, 0xbb, 0x33);
const QColor ink(0x1b, 0x2a, 0x0e);
const QColor bezel(0x2b, 0x2d, 0x30);
const QColor focusRing(0x3d, 0x8e, 0xe6);

} // namespace

LcdWidget::LcdWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Sized in pixels, not points, so glyphs keep their proportion to the fixed cells at other
    // font resolutions.
    font.setPixelSize(20);
    font.setBold(true);
    setFont(font);
    setToolTip(tr("Clique aqui e digite: as teclas vão para este terminal."));
}

void LcdWidget::setDisplay(const TerminalDisplay &display)
{
    m_display = display;
    update();
}

QSize LcdWidget::sizeHint() const
{
    // A row of n cells has n - 1 gaps, hence the one taken off.
    return {2 * margin + TerminalDisplay::Columns * (cellWidth + cellGap) - cellGap,
            2 * margin + TerminalDisplay::Lines * (cellHeight + cellGap) - cellGap};
}

QRect LcdWidget::cellRect(int line, int column) const
{
    // Column 2 starts at 14 + 2 * 19 = 52 pixels.
    return {margin + column * (cellWidth + cellGap), margin + line * (cellHeight + cellGap), cellWidth, cellHeight};
}

void LcdWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hasFocus() ? focusRing : bezel, 4));
    painter.setBrush(backlight);
    // The 4-pixel pen is centred on the outline, so the inset of 2 keeps the whole border inside
    // the widget.
    painter.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 8, 8);

    painter.setPen(ink);
    for (int line = 0; line < TerminalDisplay::Lines; ++line) {
        const QString text = m_display.line(line);
        for (int column = 0; column < TerminalDisplay::Columns; ++column) {
            const QRect cell = cellRect(line, column);
            painter.fillRect(cell, unlitCell);
            const QChar c = text[column];
            // Control characters have no glyph on the panel: a blank cell.
            if (c.isPrint() && c != u' ')
                painter.drawText(cell, Qt::AlignCenter, QString(c));
        }
    }

    // The cursor: an underline on its cell, or just past the line's end.
    const int column = m_display.cursorColumn();
    // Past the end, the last cell is moved 17 + 1 = 18 pixels right, which puts the 3-pixel mark
    // in the margin.
    QRect cursor = cellRect(m_display.cursorLine(), qMin(column, TerminalDisplay::Columns - 1));
    if (column >= TerminalDisplay::Columns)
        cursor.translate(cellWidth + cellGap / 2, 0);
    painter.fillRect(cursor.left(), cursor.bottom() - 2, column >= TerminalDisplay::Columns ? 3 : cellWidth, 3, ink);
}

quint8 LcdWidget::keyCode(int key, const QString &text)
{
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Delete:
        return 127;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    }
    if (text.size() != 1)
        return 0;
    const QByteArray byte = toWindows1252(text);
    // A "?" that was not typed as one stands for a character without a code. The cast keeps codes
    // above 127 positive: "é" gives 233.
    const bool representable = byte != "?" || text == u"?";
    return representable ? static_cast<quint8>(byte[0]) : 0;
}

void LcdWidget::keyPressEvent(QKeyEvent *event)
{
    const quint8 code = keyCode(event->key(), event->text());
    if (code == 0) {
        // The base class ignores the event, so a key without a code can still reach the parent
        // widget.
        QWidget::keyPressEvent(event);
        return;
    }
    emit keyTyped(code);
}

void LcdWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The border colour depends on the focus, so it needs a repaint.
    update();
}

void LcdWidget::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
