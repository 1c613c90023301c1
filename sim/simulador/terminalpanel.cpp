/*
 * Draws one terminal and turns clicks, typed keys and whole codes into key codes for its queue.
 * The keypad and the display's keyboard input meet in press(), which queues a single key, while
 * the code field goes through sendCode(), which queues a run of digits and Entra. The label under
 * them shares two uses: it shows how many keys wait, or for a moment why a key or code was
 * refused. The refusal timer decides which, and its end brings the current count back.
 */
#include "terminalpanel.h"

#include "sim/simulador/lcdwidget.h"
#include "sim/simulador/simulatedterminals.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One button: its UTF-8 label, the code it sends, a tooltip or null for none, and its cell in the
// grid.
struct KeypadKey
{
    const char *label;
    quint8 code;
    const char *hint;
    int row, column, rowSpan;
};

// Digits and signs fill columns 0 to 2 and send their own character codes; column 3 holds the
// editing keys, with Entra spanning rows 2 and 3. QT_TRANSLATE_NOOP only marks the hints for
// translation, and its context must stay "TerminalPanel" for tr() in addKeypad() to find them.
constexpr KeypadKey keypad[] = {
    {"7", '7', nullptr, 0, 0, 1},
    {"8", '8', nullptr, 0, 1, 1},
    {"9", '9', nullptr, 0, 2, 1},
    {"4", '4', nullptr, 1, 0, 1},
    {"5", '5', nullptr, 1, 1, 1},
    {"6", '6', nullptr, 1, 2, 1},
    {"1", '1', nullptr, 2, 0, 1},
    {"2", '2', nullptr, 2, 1, 1},
    {"3", '3', nullptr, 2, 2, 1},
    {"0", '0', nullptr, 3, 0, 1},
    {".", '.', nullptr, 3, 1, 1},
    {"/", '/', nullptr, 3, 2, 1},
    {"⌫ Apaga", 8, QT_TRANSLATE_NOOP("TerminalPanel", "Apaga o último dígito (código 8; no teclado, Backspace)"), 0, 3,
     1},
    {"Limpa", 127, QT_TRANSLATE_NOOP("TerminalPanel", "Limpa o campo (código 127; no teclado, Delete)"), 1, 3, 1},
    {"Entra ↵", 13, QT_TRANSLATE_NOOP("TerminalPanel", "Termina a digitação (código 13; no teclado, Enter)"), 2, 3, 2},
};

constexpr int refusalShownMs = 2500;

} // namespace

TerminalPanel::TerminalPanel(SimulatedTerminals &terminals, int terminal, QWidget *parent)
    : QGroupBox(tr("Terminal %1").arg(terminal), parent),
      m_terminals(terminals),
      m_terminal(terminal),
      m_lcd(new LcdWidget(this)),
      m_queueLabel(new QLabel(this)),
      m_code(new QLineEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lcd, 0, Qt::AlignHCenter);
    auto *grid = new QGridLayout;
    addKeypad(grid);
    layout->addLayout(grid);

    // A scanner's stand-in: the whole code and Entra in one go.
    auto *scanner = new QHBoxLayout;
    m_code->setPlaceholderText(tr("Código"));
    m_code->setToolTip(tr("Digite ou cole um código e tecle Enter, como um leitor de código de barras."));
    m_code->setMaxLength(KeyQueue::Capacity);
    auto *send = new QPushButton(tr("Enviar"), this);
    // A click on the button leaves the focus in the code field, ready for the next code.
    send->setFocusPolicy(Qt::NoFocus);
    scanner->addWidget(m_code, 1);
    scanner->addWidget(send);
    layout->addLayout(scanner);
    connect(m_code, &QLineEdit::returnPressed, this, &TerminalPanel::sendCode);
    connect(send, &QPushButton::clicked, this, &TerminalPanel::sendCode);

    layout->addWidget(m_queueLabel);

    m_refusalShown.setSingleShot(true);
    m_refusalShown.setInterval(refusalShownMs);
    connect(&m_refusalShown, &QTimer::timeout, this, &TerminalPanel::refreshQueue);
    connect(m_lcd, &LcdWidget::keyTyped, this, &TerminalPanel::press);
    // The first contents are read here, since later refreshes come from outside when something
    // changes.
    refreshDisplay();
    refreshQueue();
}

void TerminalPanel::addKeypad(QGridLayout *grid)
{
    for (const KeypadKey &key : keypad) {
        auto *button = new QPushButton(QString::fromUtf8(key.label), this);
        button->setFocusPolicy(Qt::NoFocus); // the display keeps the keyboard
        button->setMinimumHeight(30);
        if (key.hint)
            button->setToolTip(tr(key.hint));
        // A push button's height is fixed by default; expanding lets Entra fill both of its rows.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        const quint8 code = key.code;
        connect(button, &QPushButton::clicked, this, [this, code] {
            // The focus goes to the display even from the code field, so what is typed after a
            // click reaches the terminal.
            m_lcd->setFocus();
            press(code);
        });
        grid->addWidget(button, key.row, key.column, key.rowSpan, 1);
    }
}

void TerminalPanel::press(quint8 code)
{
    if (!m_terminals.pressKey(m_terminal, code))
        showRefusal(tr("Fila cheia: tecla recusada."));
}

// The code's digits and Entra, all queued or none.
void TerminalPanel::sendCode()
{
    const QString code = m_code->text().trimmed();
    // The test for empty comes first because all_of is true of an empty text. Comparing with '0'
    // to '9' also refuses digits of other scripts, which QChar::isDigit() would accept and
    // toLatin1() would lose.
    const bool digits = !code.isEmpty()
                        && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        showRefusal(tr("Código recusado: só dígitos."));
        return;
    }
    // "789" goes out as four keys: 7, 8, 9 and code 13. After a refusal the field keeps its text,
    // so the code can be sent again.
    if (!m_terminals.pressKeys(m_terminal, code.toLatin1() + '\r')) {
        showRefusal(tr("Código recusado: não cabe na fila."));
        return;
    }
    m_code->clear();
}

void TerminalPanel::showRefusal(const QString &why)
{
    m_queueLabel->setText(QStringLiteral("<b style='color:#c0392b'>%1</b> ").arg(why.toHtmlEscaped())
                          + tr("Aguarde o Lumicador ler as teclas."));
    // A new refusal while one is shown starts the time afresh.
    m_refusalShown.start();
}

void TerminalPanel::refreshDisplay()
{
    m_lcd->setDisplay(m_terminals.display(m_terminal));
}

// A refusal stays shown for a while, whatever the queue does meanwhile.
void TerminalPanel::refreshKeys()
{
    // An update skipped here is not lost, because the timer's end calls refreshQueue(), which
    // reads the count as it is then.
    if (!m_refusalShown.isActive())
        refreshQueue();
}

void TerminalPanel::refreshQueue()
{
    const int queued = m_terminals.queuedKeys(m_terminal);
    m_queueLabel->setText(queued == 0
                              ? tr("Nenhuma tecla à espera do Lumicador.")
                              : tr("Teclas à espera do Lumicador: %1 de %2.").arg(queued).arg(KeyQueue::Capacity));
}
