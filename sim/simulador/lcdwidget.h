#pragma once

#include "sim/simulador/terminaldisplay.h"

#include <QWidget>

// Draws a terminal's display like a backlit character LCD, with its cursor, and
// turns keys typed while it has the focus into the terminal's key codes.
class LcdWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LcdWidget(QWidget *parent = nullptr);

    void setDisplay(const TerminalDisplay &display);
    QSize sizeHint() const override;

    // The key code a key press sends: Backspace 8, Delete 127, Return and Enter
    // 13, otherwise the typed character's Windows-1252 code; 0 for none.
    static quint8 keyCode(int key, const QString &text);

signals:
    void keyTyped(quint8 code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QRect cellRect(int line, int column) const;

    TerminalDisplay m_display;
};
