#include "frmlumicador.h"

#include "app/framecentring.h"
#include "base/numberreader.h"
#include "catalogo/consulta/productcatalog.h"

#include <QCloseEvent>

namespace {

// The layout is drawn in twips: 15 of them make a pixel at 96 dots per inch.
constexpr int twips(int value)
{
    return value / 15;
}

void place(QWidget &control, int left, int top, int width, int height)
{
    control.setGeometry(twips(left), twips(top), twips(width), twips(height));
}

// Why a start was refused: which box, what was read in it, what fits.
QString overflowMessage(const QString &field, const QString &text, double value)
{
    return FrmLumicador::tr("%1: o valor lido de \"%2\" é %3, que não cabe num inteiro de "
                            "16 bits (de -32768 a 32767).")
        .arg(field, text, QString::number(value, 'g', 15));
}

// The port is typed in hexadecimal: said back in hexadecimal, with the range
// a person types (the manual tells the 32-bit forms the box takes too).
QString portOverflowMessage(const QString &field, const QString &text, double value)
{
    return FrmLumicador::tr("%1: \"%2\" lido em hexadecimal é %3, que não é um endereço de porta: escreva um "
                            "número hexadecimal de 0 a FFFF (as portas LPT costumam ser 378, 278 ou 3BC).")
        .arg(field, text, QString::number(static_cast<qint64>(value) & 0xFFFFFFFFLL, 16).toUpper());
}

// A button's caption as shown: some desktops insert "&" accelerator marks into
// it, and "&&" stands for one "&".
QString withoutAcceleratorMarks(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

} // namespace

FrmLumicador::FrmLumicador(QStringList driverCandidates, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Label1(tr("Porta LPT"), this),
      VPorta(QStringLiteral("378"), this),
      Label4(tr("TimeOut"), this),
      VTimeout(QStringLiteral("500"), this),
      Label2(tr("Mensagem 1"), this),
      VMsg1(QStringLiteral("Passe o Produto"), this),
      Label3(tr("Mensagem 2"), this),
      VMsg2(QStringLiteral("Quorlen Tecnologia"), this),
      BtIniciar(QStringLiteral("Inicia"), this),
      BtSair(tr("Sair"), this),
      LblCatalogo(this),
      driver(std::move(driverCandidates))
{
    setWindowTitle(QStringLiteral("Lumicador de Preços "));
    resize(twips(4110), twips(3765));
    // The layout was drawn for an 8-point font, 11 pixels at 96 dpi; the default
    // font's face at that size keeps every caption and text inside its control.
    QFont drawnFor = font();
    drawnFor.setPixelSize(11);
    setFont(drawnFor);
    placeControls();
    LblCatalogo.hide();

    TParalela.setInterval(10);
    TMensagem.setInterval(1000);
    TMensagem.setTimerType(Qt::PreciseTimer);
    connect(&TParalela, &QTimer::timeout, this, &FrmLumicador::TParalela_Timer);
    connect(&TMensagem, &QTimer::timeout, this, &FrmLumicador::TMensagem_Timer);
    connect(&novaTentativa, &StartRetry::due, this, [this] {
        if (!running() && BtIniciar.isEnabled())
            BtIniciar.click();
    });
    connect(&BtIniciar, &QPushButton::clicked, this, &FrmLumicador::BtIniciar_Click);
    connect(&BtSair, &QPushButton::clicked, this, &FrmLumicador::BtSair_Click);
    watchTheBridge();

    new FrameCentring(*this);
}

FrmLumicador::~FrmLumicador() = default;

// While the service runs, a driver bridge that ended is replaced; once one is
// back, each terminal's display is written again and a new field opened, as
// after a start.
void FrmLumicador::watchTheBridge()
{
    connect(this, &FrmLumicador::servicoIniciado, &vigiaPonte, [this] {
        vigiaPonte.serving(true);
        mostraEstado();
    });
    connect(this, &FrmLumicador::servicoTerminado, &vigiaPonte, [this] { vigiaPonte.serving(false); });
    connect(&vigiaPonte, &BridgeWatch::ended, this, [this](const QString &why, int times) {
        mostraNaLinhaDeEstado();
        emit ponteTerminou(why, times);
    });
    connect(&vigiaPonte, &BridgeWatch::restored, this, [this](const QString &why, int times) {
        for (int t = 0; t <= 1; ++t) {
            Atualiza[t] = 1;
            Estado[t] = 0;
        }
        mostraNaLinhaDeEstado();
        emit ponteDeVolta(why, times);
    });
}

void FrmLumicador::usaCatalogo(const QString &fonte, std::optional<ScaleLabelLayout> etiquetas, const QString &copia,
                               int copiaIdadeMaximaDias, const QString &loja, const QString &cartao)
{
    catalogo = std::make_unique<CatalogUse>(fonte, std::move(etiquetas), copia, copiaIdadeMaximaDias, loja, cartao);
    watchTheCatalog();
    placeStatusLine();
}

// The catalogue's news reach the log through the window's signals, and the
// status line; its answers' further screens reach the displays.
void FrmLumicador::watchTheCatalog()
{
    CatalogUse *use = catalogo.get();
    connect(use, &CatalogUse::settled, this, &FrmLumicador::consultaFeita);
    connect(use, &CatalogUse::wentDown, this, &FrmLumicador::catalogoIndisponivel);
    connect(use, &CatalogUse::cameBack, this, &FrmLumicador::catalogoDeVolta);
    connect(use, &CatalogUse::answeredByCopy, this, &FrmLumicador::catalogoPelaCopia);
    connect(use, &CatalogUse::copyRenewed, this, &FrmLumicador::copiaLocalRenovada);
    connect(use, &CatalogUse::statusChanged, this, &FrmLumicador::mostraEstado);
    connect(use, &CatalogUse::chainMessages, this, &FrmLumicador::mensagensDaRede);
    connect(&use->lookups(), &PriceLookups::checked, this, &FrmLumicador::catalogoVerificado);
    connect(&use->screens(), &AnswerScreens::screenDue, this, &FrmLumicador::mostraTela);
    connect(&use->screens(), &AnswerScreens::screensEnded, this, [this](int t) { TempoMsg[t] = 1; });
    for (QLineEdit *message : {&VMsg1, &VMsg2})
        connect(message, &QLineEdit::textEdited, use, &CatalogUse::operatorEditedMessages);
}

void FrmLumicador::usaVoz(const VoiceSettings &voz)
{
    catalogo->speakAnswers(voz);
    connect(catalogo.get(), &CatalogUse::voiceChanged, this, &FrmLumicador::vozMudou);
}

QString FrmLumicador::fonteCatalogo() const
{
    return catalogo ? catalogo->shownSource() : QString();
}

void FrmLumicador::placeControls()
{
    place(Label1, 240, 240, 975, 255);
    place(VPorta, 240, 480, 735, 360);
    place(Label4, 240, 1080, 855, 255);
    place(VTimeout, 240, 1320, 735, 360);
    place(Label2, 240, 2040, 1575, 255);
    place(VMsg1, 240, 2280, 1695, 405);
    place(Label3, 240, 2760, 1095, 255);
    place(VMsg2, 240, 3000, 1695, 405);
    place(BtIniciar, 2400, 1080, 1335, 375);
    place(BtSair, 2400, 1440, 1335, 375);

    // Labels stay behind the boxes they overlap by a twip.
    for (QLabel *label : {&Label1, &Label2, &Label3, &Label4})
        label->lower();

    setTabOrder(&BtIniciar, &VPorta);
    setTabOrder(&VPorta, &VMsg1);
    setTabOrder(&VMsg1, &VMsg2);
    setTabOrder(&VMsg2, &BtSair);
    setTabOrder(&BtSair, &VTimeout);
    BtIniciar.setFocus();
    // Enter or Return on a focused button clicks it; in a text box it clicks nothing.
    BtIniciar.setAutoDefault(true);
    BtSair.setAutoDefault(true);
}

// Under the controls, in a window made taller for it, and only when a
// catalogue is in use.
// The message boxes reach under the buttons, so a message of the display's
// 20 columns shows whole.
void FrmLumicador::placeStatusLine()
{
    place(VMsg1, 240, 2280, 3495, 405);
    place(VMsg2, 240, 3000, 3495, 405);
    place(LblCatalogo, 240, 3600, 3630, 840);
    LblCatalogo.setWordWrap(true);
    LblCatalogo.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resize(twips(4110), twips(4560));
    mostraEstado();
    LblCatalogo.show();
}

void FrmLumicador::BtIniciar_Click()
{
    if (withoutAcceleratorMarks(BtIniciar.text()) == QLatin1String("Inicia")) {
        if (Ginicia())
            comecaServico();
    } else {
        emit servicoTerminado();
        paraServico();
        if (catalogo)
            catalogo->lookups().dropAll(); // nothing asked before a stop is shown after a start
        BtIniciar.setText(QStringLiteral("Inicia"));
    }
}

void FrmLumicador::comecaServico()
{
    const bool noticeShown = !novaTentativa.notice().isEmpty();
    novaTentativa.cancel();
    if (noticeShown)
        mostraEstado();
    TParalela.start();
    TMensagem.start();
    BtIniciar.setText(QStringLiteral("Termina"));
    if (catalogo)
        catalogo->serviceStarted();
    emit servicoIniciado();
}

void FrmLumicador::mensagensDaRede(const IdleMessages &mensagens)
{
    if (VMsg1.text() == mensagens.first && VMsg2.text() == mensagens.second)
        return;
    VMsg1.setText(mensagens.first);
    VMsg2.setText(mensagens.second);
    emit mensagensDaRedeMostradas();
}

void FrmLumicador::BtSair_Click()
{
    close();
}

// "Sair", the window's frame, and the system asking the program to end
// (SIGTERM, SIGINT) all end the service here, so the log tells a clean end
// from a crash.
void FrmLumicador::closeEvent(QCloseEvent *event)
{
    inicioPendente.reset();
    novaTentativa.cancel();
    if (running())
        emit servicoTerminado();
    paraServico();
    BtIniciar.setText(QStringLiteral("Inicia")); // a second close finds the service stopped
    QWidget::closeEvent(event);
}

// The displays are told the service stopped while the port is still ours.
void FrmLumicador::paraServico()
{
    const bool served = running();
    TParalela.stop();
    TMensagem.stop();
    if (catalogo)
        catalogo->screens().stop();
    if (served)
        escreveForaDeServico();
    portLock.release();
}

bool FrmLumicador::running() const
{
    return withoutAcceleratorMarks(BtIniciar.text()) == QLatin1String("Termina");
}

// Reads the port and timeout, configures the port and resets terminals 0 and 1.
// Refuses to start, with a message, when a value does not fit or the driver
// cannot be loaded; nothing reaches the driver then.
bool FrmLumicador::Ginicia()
{
    const double portRead = readPortNumber(VPorta.text());
    const double timeoutRead = readNumber(VTimeout.text());

    const std::optional<qint16> timeout = roundToInt16(timeoutRead);
    if (!timeout) {
        showStartError(overflowMessage(Label4.text(), VTimeout.text(), timeoutRead));
        return false;
    }
    const std::optional<qint16> port = roundToInt16(portRead);
    if (!port) {
        showStartError(portOverflowMessage(Label1.text(), VPorta.text(), portRead));
        return false;
    }
    if (!driver.load()) {
        showStartError(driver.errorString());
        return false;
    }
    if (const QString problem = catalogo ? catalogo->copyFolderProblem() : QString(); !problem.isEmpty()) {
        foraDeServicoSemInicio(*port, *timeout);
        showStartError(problem);
        return false;
    }
    if (catalogo && catalogo->lookups().checksServer()) {
        // The window keeps answering while the server is asked; the start
        // goes on in catalogoVerificado.
        inicioPendente = {*port, *timeout};
        BtIniciar.setEnabled(false);
        catalogo->lookups().checkInBackground();
        return false;
    }
    return concluiInicio(*port, *timeout, catalogo ? catalogo->lookups().check() : CatalogCheck{});
}

void FrmLumicador::catalogoVerificado(const CatalogCheck &checked)
{
    BtIniciar.setEnabled(true);
    if (!inicioPendente)
        return;
    const auto [port, timeout] = *std::exchange(inicioPendente, std::nullopt);
    if (concluiInicio(port, timeout, checked))
        comecaServico();
}

// A catalogue out of reach for now does not keep the terminals from being
// served: its codes show the price as unavailable until it answers again.
bool FrmLumicador::concluiInicio(qint16 port, qint16 timeout, const CatalogCheck &checked)
{
    if (!checked.problem.isEmpty() && !checked.mayGetBetter) {
        foraDeServicoSemInicio(port, timeout);
        showStartError(checked.problem);
        return false;
    }
    if (const QString taken = portLock.take(static_cast<quint16>(port)); !taken.isEmpty()) {
        showStartError(taken);
        return false;
    }

    driver.configLpt(port, timeout);
    if (const QString problem = driver.bridgeProblem(); !problem.isEmpty()) {
        portLock.release();
        showStartError(problem);
        return false;
    }
    limpaForaDeServico();
    if (checked.mayGetBetter) {
        catalogo->startsWithoutCatalog(checked.problem);
        const QDateTime copyCurrent = catalogo->copyCheckedAt();
        showStartWarning(checked.problem
                         + (copyCurrent.isValid()
                                ? tr("\n\nOs terminais respondem pela cópia local, de %1, até o catálogo responder; "
                                     "ele é procurado de novo a cada segundo.")
                                      .arg(copyCurrent.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                                : tr("\n\nOs terminais mostram \"Preco indisponivel\" até o catálogo responder; "
                                     "ele é procurado de novo a cada segundo.")));
    } else if (!checked.warning.isEmpty())
        showStartWarning(checked.warning);

    for (int t = 0; t <= 1; ++t) {
        ProxMsg[t] = 1;
        TempoMsg[t] = 1;
        Atualiza[t] = 0;
        Estado[t] = 0;
    }
    return true;
}
