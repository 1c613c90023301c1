#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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
    QLineEdit *codeField() const { return m_code; }

    // Shows the terminal's display and key queue as they are now.
    void refreshDisplay();
    void refreshKeys();

private:
    void addKeypad(class QGridLayout *grid);
    void press(quint8 code);
    void sendCode();
    void showRefusal(const QString &why);
    void refreshQueue();

    SimulatedTerminals &m_terminals;
    const int m_terminal;
    LcdWidget *m_lcd;
    QLabel *m_queueLabel;
    QLineEdit *m_code;
    QTimer m_refusalShown;
};
