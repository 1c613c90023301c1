#pragma once

#include "sim/simulador/simulatedterminals.h"

#include <QTimer>
#include <QWidget>

#include <deque>

class QCheckBox;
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
    static constexpr int RefreshDelayMs = 30; // changes shown together, at most this late

    SimulatorWindow(SimulatedTerminals &terminals, quint16 port, QWidget *parent = nullptr);

    void setClientCount(int count);
    void setProblem(const QString &problem);

    // The traffic pane: emptied, or written to a text file (empty on success,
    // otherwise why not).
    void clearTraffic();
    QString saveTraffic(const QString &path) const;
    TerminalPanel *panel(int terminal) const { return m_panels.at(terminal); }
    QPlainTextEdit *traffic() const { return m_traffic; }
    QPushButton *trafficToggle() const { return m_trafficToggle; }
    QCheckBox *hexToggle() const { return m_hexView; }
    QLabel *connectionLabel() const { return m_connection; }
    QLabel *discardedLabel() const { return m_discarded; }

private:
    void showChanges();
    void appendTraffic(const std::vector<TrafficEntry> &entries, int droppedBefore);
    QString trafficLine(const TrafficEntry &entry) const;
    void showTrafficAgain();

    SimulatedTerminals &m_terminals;
    QString m_portText;
    QList<TerminalPanel *> m_panels;
    QLabel *m_connection;
    QLabel *m_problem;
    QLabel *m_discarded;
    QTimer m_refresh;
    std::deque<TrafficEntry> m_entries; // those in the pane, oldest first
    qint64 m_discardedCount = 0;
    QPushButton *m_trafficToggle;
    QCheckBox *m_hexView;
    QPushButton *m_clearTraffic;
    QPushButton *m_saveTraffic;
    QPlainTextEdit *m_traffic;
};
