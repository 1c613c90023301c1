#include "simulatorwindow.h"

#include "lcdwidget.h"
#include "terminalpanel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SimulatorWindow::SimulatorWindow(SimulatedTerminals &terminals, quint16 port, QWidget *parent)
    : QWidget(parent),
      m_portText(QString::number(port, 16).toUpper()),
      m_connection(new QLabel(this)),
      m_trafficToggle(new QPushButton(tr("Mostrar tráfego"), this)),
      m_traffic(new QPlainTextEdit(this))
{
    setWindowTitle(tr("Simulador de terminais - porta LPT %1").arg(m_portText));

    auto *intro = new QLabel(
        tr("Dois terminais de consulta de preço ligados à porta LPT %1. "
           "Clique num visor e digite, ou use o teclado do terminal.")
            .arg(m_portText),
        this);
    intro->setWordWrap(true);

    auto *terminalsRow = new QHBoxLayout;
    for (int t = 0; t < SimulatedTerminals::Count; ++t) {
        m_panels << new TerminalPanel(terminals, t, this);
        terminalsRow->addWidget(m_panels.last());
    }

    m_trafficToggle->setCheckable(true);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_connection, 1);
    statusRow->addWidget(m_trafficToggle);

    m_traffic->setReadOnly(true);
    m_traffic->setMaximumBlockCount(TrafficLines);
    m_traffic->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_traffic->setPlaceholderText(tr("Cada troca com o Lumicador aparece aqui."));
    m_traffic->setMinimumHeight(160);
    m_traffic->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(terminalsRow);
    layout->addLayout(statusRow);
    layout->addWidget(m_traffic);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the window shrinks with the pane

    connect(m_trafficToggle, &QPushButton::toggled, this, [this](bool shown) {
        m_traffic->setVisible(shown);
        m_trafficToggle->setText(shown ? tr("Ocultar tráfego") : tr("Mostrar tráfego"));
    });
    connect(&terminals, &SimulatedTerminals::exchanged, this, &SimulatorWindow::appendTraffic);
    setClientCount(0);
    m_panels.first()->lcd()->setFocus();
}

void SimulatorWindow::setClientCount(int count)
{
    m_connection->setText(count > 0 ? tr("Lumicador conectado à porta %1.").arg(m_portText)
                                    : tr("Aguardando o Lumicador: inicie o serviço com a porta %1.")
                                          .arg(m_portText));
}

void SimulatorWindow::appendTraffic(const TrafficEntry &entry)
{
    m_traffic->appendPlainText(QStringLiteral("%1  T%2  %3  %4")
                                   .arg(entry.time.toString(QStringLiteral("HH:mm:ss.zzz")))
                                   .arg(entry.terminal)
                                   .arg(entry.command, -6)
                                   .arg(entry.payload));
}
