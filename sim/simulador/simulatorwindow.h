#pragma once

#include "simulatedterminals.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TerminalPanel;

// The simulator's window: both terminals side by side, the connection's state and
// a traffic pane that lists every exchange.
class SimulatorWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TrafficLines = 500;

    SimulatorWindow(SimulatedTerminals &terminals, quint16 port, QWidget *parent = nullptr);

    void setClientCount(int count);
    TerminalPanel *panel(int terminal) const { return m_panels.at(terminal); }
    QPlainTextEdit *traffic() const { return m_traffic; }
    QPushButton *trafficToggle() const { return m_trafficToggle; }

private:
    void appendTraffic(const TrafficEntry &entry);

    QString m_portText;
    QList<TerminalPanel *> m_panels;
    QLabel *m_connection;
    QPushButton *m_trafficToggle;
    QPlainTextEdit *m_traffic;
};
