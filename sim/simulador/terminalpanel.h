#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QTimer>

class LcdWidget;
class SimulatedTerminals;

// One simulated terminal: its display, its keypad and its key queue's state.
class TerminalPanel : public QGroupBox
{
    Q_OBJECT

public:
    TerminalPanel(SimulatedTerminals &terminals, int terminal, QWidget *parent = nullptr);

    LcdWidget *lcd() const { return m_lcd; }

    // Shows the terminal's display and key queue as they are now.
    void refreshDisplay();
    void refreshKeys();

private:
    void addKeypad(class QGridLayout *grid);
    void press(quint8 code);
    void refreshQueue();

    SimulatedTerminals &m_terminals;
    const int m_terminal;
    LcdWidget *m_lcd;
    QLabel *m_queueLabel;
    QTimer m_refusalShown;
};
