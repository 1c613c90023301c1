/*
 * Builds the simulator's window and keeps it in step with the simulated terminals. A change in the
 * terminals starts a short single-shot timer. When it fires, one update is taken from them, the
 * panels it marks are refreshed and its traffic entries go to the pane. The entries are also kept
 * in a list of their own, as long as the pane at most, so that the pane can be rewritten when the
 * user switches between text and hexadecimal. A count of entries no longer shown is kept beside
 * them, and clearing resets pane, list and count together.
 */
#include "simulatorwindow.h"

#include "sim/simulador/lcdwidget.h"
#include "sim/simulador/terminalpanel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

// The port is kept as upper-case hexadecimal text without a prefix, as the messages show it: 888
// becomes "378".
SimulatorWindow::SimulatorWindow(SimulatedTerminals &terminals, quint16 port, QWidget *parent)
    : QWidget(parent),
      m_terminals(terminals),
      m_portText(QString::number(port, 16).toUpper()),
      m_connection(new QLabel(this)),
      m_problem(new QLabel(this)),
      m_discarded(new QLabel(this)),
      m_trafficToggle(new QPushButton(tr("Mostrar tráfego"), this)),
      m_hexView(new QCheckBox(tr("Hexadecimal"), this)),
      m_clearTraffic(new QPushButton(tr("Limpar"), this)),
      m_saveTraffic(new QPushButton(tr("Salvar…"), this)),
      m_traffic(new QPlainTextEdit(this))
{
    setWindowTitle(tr("Simulador de terminais - porta LPT %1").arg(m_portText));

    auto *intro = new QLabel(tr("Dois terminais de consulta de preço ligados à porta LPT %1. "
                                "Clique num visor e digite (Backspace = Apaga, Delete = Limpa, Enter = Entra), "
                                "ou use o teclado do terminal.")
                                 .arg(m_portText),
                             this);
    intro->setWordWrap(true);

    auto *terminalsRow = new QHBoxLayout;
    // Panels are added in terminal order, so an index into m_panels is the terminal's number;
    // panel() and showChanges() rely on that.
    for (int t = 0; t < SimulatedTerminals::Count; ++t) {
        m_panels << new TerminalPanel(terminals, t, this);
        terminalsRow->addWidget(m_panels.last());
    }

    m_trafficToggle->setCheckable(true);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_connection, 1);
    statusRow->addWidget(m_hexView);
    statusRow->addWidget(m_clearTraffic);
    statusRow->addWidget(m_saveTraffic);
    statusRow->addWidget(m_trafficToggle);
    // The toggle handler below captures this list by value, because it runs long after the
    // constructor has returned.
    const QList<QWidget *> trafficTools{m_hexView, m_clearTraffic, m_saveTraffic};
    for (QWidget *tool : trafficTools)
        tool->setVisible(false);
    m_hexView->setToolTip(tr("Mostra cada mensagem trocada com o Lumicador byte a byte, em hexadecimal."));

    m_traffic->setReadOnly(true);
    // The pane drops its oldest lines by itself at the same limit appendTraffic() applies to
    // m_entries. Change one limit without the other and switching to hexadecimal would show a
    // different set of entries.
    m_traffic->setMaximumBlockCount(TrafficLines);
    m_traffic->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_traffic->setPlaceholderText(tr("Cada troca com o Lumicador aparece aqui."));
    m_traffic->setMinimumHeight(160);
    m_traffic->setVisible(false);
    m_discarded->setVisible(false);
    m_problem->setWordWrap(true);
    m_problem->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(terminalsRow);
    layout->addLayout(statusRow);
    layout->addWidget(m_problem);
    layout->addWidget(m_traffic, 1); // the pane takes what the window grows by
    layout->addWidget(m_discarded);

    connect(m_trafficToggle, &QPushButton::toggled, this, [this, trafficTools](bool shown) {
        m_traffic->setVisible(shown);
        for (QWidget *tool : trafficTools)
            tool->setVisible(shown);
        // Opening the pane shows the label if something was discarded while it was closed.
        m_discarded->setVisible(shown && m_discardedCount > 0);
        m_trafficToggle->setText(shown ? tr("Ocultar tráfego") : tr("Mostrar tráfego"));
        // The shrinking waits for the next turn of the event loop, when the layout has taken the
        // hidden widgets out of its minimum height. The width stays as the user left it.
        if (!shown)
            QTimer::singleShot(0, this, [this] { resize(width(), minimumSizeHint().height()); });
    });
    connect(m_hexView, &QCheckBox::toggled, this, &SimulatorWindow::showTrafficAgain);
    connect(m_clearTraffic, &QPushButton::clicked, this, &SimulatorWindow::clearTraffic);
    connect(m_saveTraffic, &QPushButton::clicked, this, [this] {
        // An empty path means the dialog was cancelled.
        const QString path = QFileDialog::getSaveFileName(this, tr("Salvar o tráfego"), QStringLiteral("trafego.txt"),
                                                          tr("Texto (*.txt)"));
        if (path.isEmpty())
            return;
        if (const QString error = saveTraffic(path); !error.isEmpty())
            QMessageBox::warning(this, tr("Salvar o tráfego"), error);
    });
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshDelayMs);
    connect(&m_refresh, &QTimer::timeout, this, &SimulatorWindow::showChanges);
    // qOverload picks the start() without arguments, which uses the interval set above.
    connect(&terminals, &SimulatedTerminals::changed, &m_refresh, qOverload<>(&QTimer::start));
    // Puts the waiting text in the label before any client has been reported.
    setClientCount(0);
    m_panels.first()->lcd()->setFocus();
}

void SimulatorWindow::setClientCount(int count)
{
    if (count == 0) {
        m_connection->setText(tr("Aguardando o Lumicador: inicie o serviço com a porta %1.").arg(m_portText));
    } else if (count == 1) {
        m_connection->setText(tr("Lumicador conectado à porta %1.").arg(m_portText));
    } else {
        m_connection->setText(tr("<b style='color:#c0392b'>Atenção: %1 programas conectados à porta %2.</b> "
                                 "As teclas vão para um ou outro; feche os que sobram.")
                                  .arg(count)
                                  .arg(m_portText));
    }
}

// The entries go with the text; left in m_entries, they would come back at the next switch of the
// hexadecimal box.
void SimulatorWindow::clearTraffic()
{
    m_traffic->clear();
    m_entries.clear();
    m_discardedCount = 0;
    m_discarded->setVisible(false);
}

// Saves the pane as it stands, so in hexadecimal if that is ticked, with the discarded count as a
// first line when there is one.
QString SimulatorWindow::saveTraffic(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return tr("Não foi possível criar %1: %2").arg(path, file.errorString());
    QString text = m_traffic->toPlainText() + u'\n';
    if (m_discardedCount > 0)
        text.prepend(m_discarded->text() + u'\n');
    // The result of write() needs no check here: QSaveFile remembers a write error and commit()
    // then fails, leaving a file already at that path as it was.
    file.write(text.toUtf8());
    return file.commit() ? QString() : tr("Não foi possível salvar %1: %2").arg(path, file.errorString());
}

void SimulatorWindow::setProblem(const QString &problem)
{
    // The label is given HTML, so the text is escaped; a "<" in a problem would otherwise be read
    // as a tag.
    m_problem->setText(QStringLiteral("<b style='color:#c0392b'>%1</b>").arg(problem.toHtmlEscaped()));
    m_problem->setVisible(!problem.isEmpty());
}

void SimulatorWindow::showChanges()
{
    // One update serves both panels and the pane, so it is taken once, before the loop.
    const SimulatedTerminals::Update update = m_terminals.takeUpdate();
    for (int t = 0; t < SimulatedTerminals::Count; ++t) {
        if (update.displays[t])
            m_panels[t]->refreshDisplay();
        if (update.keys[t])
            m_panels[t]->refreshKeys();
    }
    appendTraffic(update.traffic, update.discarded);
}

// Entries pushed out of the pane, or dropped before they reached it, are counted.
void SimulatorWindow::appendTraffic(const std::vector<TrafficEntry> &entries, int droppedBefore)
{
    if (entries.empty())
        return;
    QStringList lines;
    for (const TrafficEntry &entry : entries) {
        lines << trafficLine(entry);
        m_entries.push_back(entry);
    }
    // With 499 entries held and 3 arriving there are 502, so the 2 oldest go and are added to
    // those dropped earlier.
    while (m_entries.size() > TrafficLines) {
        m_entries.pop_front();
        ++droppedBefore;
    }
    m_traffic->appendPlainText(lines.join(u'\n'));
    m_discardedCount += droppedBefore;
    if (m_discardedCount > 0) {
        m_discarded->setText(tr("%1 entradas antigas descartadas").arg(m_discardedCount));
        // With the pane closed the label stays hidden, but its text is already current for when
        // the pane opens.
        m_discarded->setVisible(m_traffic->isVisible());
    }
}

// One line of the pane: time, terminal ("--" for a negative number), command padded on the right
// to 6 characters, and content. The content is put in last, so a "%1" inside a payload is not
// taken for a place to fill.
QString SimulatorWindow::trafficLine(const TrafficEntry &entry) const
{
    const QString where = entry.terminal < 0 ? QStringLiteral("--") : QStringLiteral("T%1").arg(entry.terminal);
    const QString what = m_hexView->isChecked() ? QString::fromLatin1(entry.frame.toHex(' ').toUpper()) : entry.payload;
    return QStringLiteral("%1  %2  %3  %4")
        .arg(entry.time.toString(QStringLiteral("HH:mm:ss.zzz")), where)
        .arg(entry.command, -6)
        .arg(what);
}

// The entries in the pane written anew, as text or in hexadecimal.
void SimulatorWindow::showTrafficAgain()
{
    QStringList lines;
    for (const TrafficEntry &entry : m_entries)
        lines << trafficLine(entry);
    m_traffic->setPlainText(lines.join(u'\n'));
    // setPlainText() leaves the cursor at the start; moving it to the end brings the newest
    // entries into view.
    m_traffic->moveCursor(QTextCursor::End);
}
