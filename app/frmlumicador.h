#pragma once

#include "app/bridgewatch.h"
#include "app/cataloguse.h"
#include "app/startretry.h"
#include "link/portlock.h"
#include "link/ulmexlpt.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>

// The control window and the whole terminal service behind it.
//
// One object holds everything: the operator's controls, the two timers that drive
// the service, and the state of the terminals it serves, kept in parallel arrays
// indexed by terminal number (three slots; terminals 0 and 1 are served). The
// terminal operations act on the terminal named by `Terminal`. Everything runs on
// the window's thread, one handler at a time.
//
// Controls and state are public: the service's parts read and write them
// directly, and the tests look at them the same way. What the window does
// beyond serving the terminals lives in small objects it owns: the catalogue
// in use, the retried start, the bridge's watch.
class FrmLumicador : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SlotCount = 3;
    using Flags = std::array<qint16, SlotCount>;
    using Texts = std::array<QString, SlotCount>;

    explicit FrmLumicador(QStringList driverCandidates = UlmexLpt::defaultCandidates(), QWidget *parent = nullptr);
    ~FrmLumicador() override;

    // With a product catalogue, a finished code shows its description and
    // price instead of "Preco Item" (service/terminais.cpp). Checked at every
    // start of the service. The window then tells the operator how the
    // catalogue is doing, in a status line under the controls (app/statusline.cpp).
    // With a `copiaLocal` (a SQLite file) beside a catalogue on a server, a
    // copy of it kept there answers when the server does not.
    // A `loja` (the store's code) sees its own prices and idle messages where
    // the catalogue has them. A price with the store's card shows beside the
    // card's name, `cartao`.
    void usaCatalogo(const QString &fonte, std::optional<ScaleLabelLayout> etiquetas = ScaleLabelLayout::standard(),
                     const QString &copiaLocal = {}, int copiaIdadeMaximaDias = PriceLookups::CopyMaxAgeDays,
                     const QString &loja = {}, const QString &cartao = DefaultCardName);
    QString fonteCatalogo() const; // as messages show it; empty without a catalogue
    // With a catalogue, each answer is said at its terminal as well as shown
    // (voz/); an empty field closed says the last answer again.
    void usaVoz(const VoiceSettings &voz);

    // What both displays show while the service is stopped: written when the
    // service ends ("Termina", "Sair", the system's stop) and when a start is
    // refused, cleared at the next start (service/foradeservico.cpp). Empty:
    // the displays are left as the service left them.
    QString ForaDeServico;
    // With it enabled, a refused start is tried again, the reason in the status
    // line instead of a dialog nobody at a kiosk would answer (app/startrefusal.cpp).
    StartRetry novaTentativa;
    // With a product catalogue (usaCatalogo); none: the query shows "Preco Item".
    std::unique_ptr<CatalogUse> catalogo;

    // Controls: the four settings, each under its label, and the two buttons.
    QLabel Label1;
    QLineEdit VPorta;
    QLabel Label4;
    QLineEdit VTimeout;
    QLabel Label2;
    QLineEdit VMsg1;
    QLabel Label3;
    QLineEdit VMsg2;
    QPushButton BtIniciar;
    QPushButton BtSair;
    QLabel LblCatalogo; // the catalogue's status line, shown with a catalogue only

    QTimer TParalela; // polling pass, every 10 ms counted from the end of the last pass
    QTimer TMensagem; // idle message countdown, every second

    // The operation in progress.
    qint16 Terminal = 0; // terminal being served; 2 between polling passes
    QString Comando;     // frame of the last hand-over, as the driver left it
    QString Tecla;       // last key read, or the character about to be echoed

    // Terminal slots.
    Flags ProxMsg{};  // next idle message: 1 = first, other = second
    Flags TempoMsg{}; // message ticks left up to and including the next load
    Texts Linha1;     // display line 1 at the next refresh
    Texts Linha2;     // display line 2 at the next refresh
    Flags Atualiza{}; // 1 = a display refresh is pending
    Flags Editando{}; // 1 = an input field is open
    Texts Entrada;    // characters accepted into the field
    Texts Mascara;    // mask of the field
    Flags Posicao{};  // 1-based mask position of the next character
    Flags Estado{};   // 0 = open a field, 1 = read keys into it

    // Start, stop and exit: app/frmlumicador.cpp.
    void BtIniciar_Click();
    void BtSair_Click();
    bool Ginicia();

    // Masked field input on terminal `Terminal`: input/campo.cpp.
    void ajusta_ponto();
    qint16 Gget(QString formato);
    qint16 Gtrtecla();

    // The polling pass: service/terminais.cpp.
    void TrataTerminais();

    // Terminal link, every exchange with the display of terminal `Terminal`:
    // link/comando.cpp.
    void Gclear();
    void Gdisplay(const QString &Dados);
    void Gecho();
    void Gposcur(qint16 linha, qint16 coluna);

    // The timers' handlers: service/terminais.cpp.
    void TMensagem_Timer();
    void TParalela_Timer();

signals:
    // What happens to the service, for its log (app/servicelog.cpp).
    void servicoIniciado();
    void servicoTerminado();
    void inicioRecusado(const QString &motivo);
    void consultaFeita(int terminal, const QString &codigo, const Lookup &resultado);
    void catalogoIndisponivel(const QString &motivo);
    // The head office's idle messages took the place of the window's.
    void mensagensDaRedeMostradas();
    // The driver's bridge ended (or stopped answering) and is being replaced
    // (app/bridgewatch.cpp); a new one serves the terminals again.
    void ponteTerminou(const QString &motivo, int vezes);
    void ponteDeVolta(const QString &motivo, int vezes);
    void catalogoDeVolta();
    // The server out of reach, the local copy answers: as of when it was current.
    void catalogoPelaCopia(const QDateTime &copiaDe);
    // The local copy could not be renewed (why), or, empty, is current again.
    void copiaLocalRenovada(const QString &problema);
    // A terminal's voice went silent (why), or, empty, speaks again.
    void vozMudou(int terminal, const QString &problema);

protected:
    // app/frmlumicador.cpp
    void closeEvent(QCloseEvent *event) override;

private:
    // app/frmlumicador.cpp
    void placeControls();
    void watchTheBridge();
    bool concluiInicio(qint16 port, qint16 timeout, const CatalogCheck &checked);
    void catalogoVerificado(const CatalogCheck &checked);
    void comecaServico();
    bool running() const;
    void paraServico();
    void placeStatusLine();

    // app/startrefusal.cpp
    void showStartMessage(QMessageBox::Icon icon, const QString &message);
    void showStartError(const QString &message);
    void showStartWarning(const QString &message);

    // service/foradeservico.cpp
    void escreveForaDeServico();
    void foraDeServicoSemInicio(qint16 port, qint16 timeout);
    void limpaForaDeServico();

    // app/frmlumicador.cpp
    void watchTheCatalog();
    void mensagensDaRede(const IdleMessages &mensagens);

    // app/statusline.cpp
    void mostraEstado();
    void mostraNaLinhaDeEstado();

    // input/campo.cpp
    qint16 limpaCampo();
    void apagaCaractere();
    void guardaTecla(const QString &eco);
    qint16 completaOuSalta();

    // link/comando.cpp
    qint16 entregaComando(char letra, const QString &dados);
    qint16 consultaTecla();

    // service/terminais.cpp
    void mostraConsulta(qint16 t);
    void mostraTela(qint16 t, const Screen &tela);

    UlmexLpt driver;
    BridgeWatch vigiaPonte{driver};                          // replaces a bridge that ended while the service runs
    QByteArray frameBuffer;                                  // the frame as handed to the driver (link/comando.cpp)
    PortLock portLock;                                       // held while the service runs
    std::optional<std::pair<qint16, qint16>> inicioPendente; // port and timeout while a server is checked
};
