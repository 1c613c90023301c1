#include "base/windows1252.h"
#include "catalogo/catalogfile.h"
#include "catalogo/consulta/productcatalog.h"
#include "app/servicelog.h"
#include "harness/startedwindow.h"
#include "registro/eventlog.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

// The product query with a catalogue: the pass that finishes a code hands it
// over and goes on; a later pass shows what the catalogue said.
class TestConsulta : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answerIsShownByALaterPass_data();
    void answerIsShownByALaterPass();
    void enterAfterAFullCodeKeepsTheAnswer();
    void catalogReplacedWhileRunningIsUsedAtTheNextQuery();
    void catalogFailingWhileRunningShowsPriceUnavailable();
    void statusLineTellsTheCatalogAndTheLastLookup();
    void statusLineFollowsTheCatalogWithoutALookup();
    void longDescriptionShowsInPartsOverThePrice();
    void pricesOnAConditionFollowThePriceWithTheirConditions();
    void slowCatalogShowsWaitingWhilePassesGoOn();
    void waitingHoldsTheIdleMessagesOffUntilTheAnswer();
    void unusableCatalogRefusesToStart();
    void lookupRunningAtStopIsNeverShownAfterStart();
    void windowClosesAtOnceWhileALookupRuns();
    void headOfficeMessagesShowUntilTheOperatorEdits();

private:
    QStringList pass();
    void finishCode(const QByteArray &code);
    // Runs passes, with the event loop between them, until terminal 0 shows new lines.
    QStringList passesUntilShown(int maxMs = 5000);
    static QStringList refresh(const QString &line1, const QString &line2);

    QTemporaryDir folder;
    QString catalog;
    std::unique_ptr<StartedWindow> started;
};

void TestConsulta::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
}

void TestConsulta::init()
{
    catalog = folder.filePath(QStringLiteral("produtos-%1.db").arg(QTest::currentTestFunction()));
    QFile::remove(catalog);
    QCOMPARE(writeCatalogFile(catalog, {{"7891234567890", "Feijão Carioca 1kg", 899},
                                        {"42", "Chocolate ao leite 90g com amendoim", 123456}}),
             QString());
    started = std::make_unique<StartedWindow>(Recorder::besideTests(), catalog);
    pass(); // opens both fields
}

void TestConsulta::cleanup()
{
    started.reset();
}

QStringList TestConsulta::pass()
{
    started->window.TParalela_Timer();
    started->window.TParalela.stop();
    return started->recorder.take();
}

void TestConsulta::finishCode(const QByteArray &code)
{
    for (const char key : code + '\r') {
        started->recorder.queueKey(static_cast<unsigned char>(key));
        pass();
    }
}

QStringList TestConsulta::passesUntilShown(int maxMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < maxMs) {
        QTest::qWait(5);
        const QStringList calls = pass();
        if (calls.contains(QStringLiteral("Dll_Clear(0)")))
            return calls;
    }
    return {};
}

QStringList TestConsulta::refresh(const QString &line1, const QString &line2)
{
    return {QStringLiteral("Dll_Acesso(FE 30 30 4B)"), QStringLiteral("Dll_Clear(0)"),
            Recorder::displayCall(0, toWindows1252(line1)), QStringLiteral("Dll_PosCur(0,1,0)"),
            Recorder::displayCall(0, toWindows1252(line2)), QStringLiteral("Dll_Acesso(FE 30 31 4B)")};
}

void TestConsulta::answerIsShownByALaterPass_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::newRow("found, fourteen digits with a leading zero")
        << QByteArray("07891234567890") << "Feijão Carioca 1kg" << "R$ 8,99";
    QTest::newRow("found, a long description's first part") << QByteArray("42") << "Chocolate ao leite"
                                                            << "R$ 1.234,56";
    QTest::newRow("not found") << QByteArray("1234") << "Cod:1234" << "Nao cadastrado";
}

void TestConsulta::answerIsShownByALaterPass()
{
    QFETCH(QByteArray, typed);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    FrmLumicador &w = started->window;
    // The fourteenth digit closes the field; a shorter code takes Enter.
    const QByteArray keys = typed.size() == 14 ? typed : typed + '\r';
    for (const char key : keys.chopped(1)) {
        started->recorder.queueKey(static_cast<unsigned char>(key));
        pass();
    }
    started->recorder.queueKey(static_cast<unsigned char>(keys.back()));
    // The pass that finishes the code writes nothing and goes on.
    QCOMPARE(pass(), (QStringList{"Dll_Acesso(FE 30 30 4B)", "Dll_Acesso(FE 30 31 4B)"}));
    QCOMPARE(w.Estado[0], 0);
    QCOMPARE(w.TempoMsg[0], 3);

    // Terminal 0 polls in that pass unless it is the one that opens its next field.
    QStringList shown = passesUntilShown();
    shown.removeAll(QStringLiteral("Dll_Acesso(FE 30 30 4B)"));
    QCOMPARE(shown, refresh(line1, line2).mid(1));
    QCOMPARE(w.Linha1[0], line1);
    QCOMPARE(w.Linha2[0], line2);
    QCOMPARE(w.TempoMsg[0], 3);
    QCOMPARE(w.Atualiza[0], 0);
}

// A scanner sends Enter after a code; a fourteen-digit one has closed the field
// already, so that Enter closes an empty one. Nothing is asked for it: the box's
// price stays on the display for its full time, and no lookup is counted.
void TestConsulta::enterAfterAFullCodeKeepsTheAnswer()
{
    FrmLumicador &w = started->window;
    QSignalSpy lookups(&w, &FrmLumicador::consultaFeita);
    for (const char key : QByteArray("07891234567890")) {
        started->recorder.queueKey(static_cast<unsigned char>(key));
        pass();
    }
    QVERIFY(!passesUntilShown().isEmpty());
    QCOMPARE(w.Linha2[0], QStringLiteral("R$ 8,99"));
    w.TempoMsg[0] = 2; // a message tick has passed since
    pass(); // opens the next field
    finishCode("");
    QTest::qWait(50);
    QVERIFY(!pass().contains(QStringLiteral("Dll_Clear(0)")));
    QCOMPARE(w.Linha1[0], QStringLiteral("Feijão Carioca 1kg"));
    QCOMPARE(w.Linha2[0], QStringLiteral("R$ 8,99"));
    QCOMPARE(w.TempoMsg[0], 2);
    QCOMPARE(lookups.count(), 1);
}

// The importer renames a new file over the old one while the service runs:
// the next query a second later (the file is looked at once a second) reads it.
void TestConsulta::catalogReplacedWhileRunningIsUsedAtTheNextQuery()
{
    finishCode("42");
    QVERIFY(!passesUntilShown().isEmpty());
    QCOMPARE(started->window.Linha2[0], QStringLiteral("R$ 1.234,56"));

    const QString next = catalog + QStringLiteral(".novo");
    QCOMPARE(writeCatalogFile(next, {{"42", "Chocolate amargo", 999}}), QString());
    QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(catalog).constData()) == 0);
    QTest::qWait(ProductCatalog::IdentityCheckIntervalMs);
    pass();
    finishCode("42");
    QVERIFY(!passesUntilShown().isEmpty());
    QCOMPARE(started->window.Linha1[0], QStringLiteral("Chocolate amargo"));
    QCOMPARE(started->window.Linha2[0], QStringLiteral("R$ 9,99"));
}

// Removed, then corrupt: the terminal says the price is unavailable and the
// service goes on; the query after the file is back finds the price.
void TestConsulta::catalogFailingWhileRunningShowsPriceUnavailable()
{
    const FrmLumicador &w = started->window;
    finishCode("42"); // served: the catalogue is open
    QVERIFY(!passesUntilShown().isEmpty());
    QCOMPARE(started->window.Linha2[0], QStringLiteral("R$ 1.234,56"));
    QSignalSpy lookups(&w, &FrmLumicador::consultaFeita);
    QSignalSpy wentDown(&w, &FrmLumicador::catalogoIndisponivel);
    QSignalSpy cameBack(&w, &FrmLumicador::catalogoDeVolta);
    const QColor normal = w.LblCatalogo.palette().color(QPalette::WindowText);
    QVERIFY(QFile::rename(catalog, catalog + QStringLiteral(".fora")));
    QTest::qWait(ProductCatalog::IdentityCheckIntervalMs); // noticed within a second
    finishCode("42");
    QVERIFY(!passesUntilShown().isEmpty());
    QCOMPARE(started->window.Linha1[0], QStringLiteral("Cod:42"));
    QCOMPARE(started->window.Linha2[0], QStringLiteral("Preco indisponivel"));
    // The operator sees it, in a warning colour, with the reason.
    QCOMPARE(wentDown.count(), 1);
    QVERIFY2(wentDown.first().first().toString().contains(QStringLiteral("não existe mais")),
             qPrintable(wentDown.first().first().toString()));
    QVERIFY2(w.LblCatalogo.toolTip().startsWith(QStringLiteral("Catálogo indisponível desde ")), qPrintable(w.LblCatalogo.toolTip()));
    QVERIFY(w.LblCatalogo.toolTip().contains(QStringLiteral("não existe mais")));
    QVERIFY(w.LblCatalogo.palette().color(QPalette::WindowText) != normal);

    QFile corrupt(catalog);
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(QByteArray(8192, '\x5a'));
    corrupt.close();
    pass();
    finishCode("42");
    QVERIFY(!passesUntilShown().isEmpty());
    QCOMPARE(started->window.Linha2[0], QStringLiteral("Preco indisponivel"));

    QVERIFY(QFile::remove(catalog));
    QVERIFY(QFile::rename(catalog + QStringLiteral(".fora"), catalog));
    pass();
    finishCode("42");
    QVERIFY(!passesUntilShown().isEmpty());
    QCOMPARE(started->window.Linha2[0], QStringLiteral("R$ 1.234,56"));
    QCOMPARE(started->window.BtIniciar.text(), QStringLiteral("Termina"));
    // Said once when it went and once when it came back; every lookup told.
    QCOMPARE(wentDown.count(), 1);
    QCOMPARE(cameBack.count(), 1);
    QCOMPARE(lookups.count(), 3);
    QCOMPARE(lookups.last().at(2).value<Lookup>().result, Lookup::Result::Found);
    QVERIFY2(w.LblCatalogo.toolTip().contains(QStringLiteral("terminal 0: encontrado")), qPrintable(w.LblCatalogo.toolTip()));
    QCOMPARE(w.LblCatalogo.palette().color(QPalette::WindowText), normal);
}

// One part a second on line 1, counted from when the first shows, the price
// kept on line 2, then the idle message; a new code drops what is left of the
// last answer.
void TestConsulta::longDescriptionShowsInPartsOverThePrice()
{
    FrmLumicador &w = started->window;
    finishCode("42");
    QVERIFY(!passesUntilShown().isEmpty());
    QCOMPARE(w.Linha1[0], QStringLiteral("Chocolate ao leite"));
    QVERIFY(w.catalogo->screens().showing(0));
    QVERIFY2(w.catalogo->screens().nextInMs(0) > 900, qPrintable(QString::number(w.catalogo->screens().nextInMs(0))));
    w.TMensagem_Timer(); // the idle messages' tick leaves the answer alone
    QCOMPARE(w.Atualiza[0], 0);
    w.catalogo->screens().next(0);
    const QStringList second = pass();
    const QStringList terminal0 = refresh(QStringLiteral("90g com amendoim"), QStringLiteral("R$ 1.234,56")).mid(1, 4);
    QVERIFY2(std::search(second.begin(), second.end(), terminal0.begin(), terminal0.end()) != second.end(),
             qPrintable(second.join(u'\n')));
    w.TMensagem_Timer();
    QCOMPARE(w.Atualiza[0], 0); // the second part shows a whole second too
    w.catalogo->screens().next(0);
    QVERIFY(!w.catalogo->screens().showing(0));
    QCOMPARE(w.Atualiza[0], 0); // nothing more to show until the idle message
    w.TMensagem_Timer();
    QCOMPARE(w.Linha1[0], w.VMsg1.text());

    finishCode("42");
    QVERIFY(!passesUntilShown().isEmpty());
    finishCode("1234"); // before the second part
    QVERIFY(!w.catalogo->screens().showing(0));
    QVERIFY(w.Linha1[0] != QStringLiteral("90g com amendoim"));
}

// The price everyone pays first; a second later each price on a condition,
// with it, over the price: from six units on, then the store's card by the
// name the settings give it.
void TestConsulta::pricesOnAConditionFollowThePriceWithTheirConditions()
{
    started.reset();
    QCOMPARE(runSql(catalog, {QStringLiteral("ALTER TABLE produtos ADD COLUMN preco_quantidade_centavos INTEGER"),
                              QStringLiteral("ALTER TABLE produtos ADD COLUMN quantidade_minima INTEGER"),
                              QStringLiteral("ALTER TABLE produtos ADD COLUMN preco_cartao_centavos INTEGER"),
                              QStringLiteral("UPDATE produtos SET preco_quantidade_centavos = 849, quantidade_minima = 6, "
                                             "preco_cartao_centavos = 799 WHERE codigo = '7891234567890'")}),
             QString());
    started = std::make_unique<StartedWindow>(Recorder::besideTests(), catalog, QStringLiteral("Cartao Boa"));
    pass();
    FrmLumicador &w = started->window;
    finishCode("7891234567890");
    QVERIFY(!passesUntilShown().isEmpty());
    QCOMPARE(w.Linha2[0], QStringLiteral("R$ 8,99")); // never a conditional price as the price
    QStringList screens;
    while (w.catalogo->screens().showing(0)) {
        w.catalogo->screens().next(0);
        if (w.Atualiza[0] == 1)
            screens << w.Linha1[0] + u'|' + w.Linha2[0];
        pass();
    }
    QCOMPARE(screens, (QStringList{"6+ un: R$ 8,49 cada|R$ 8,99", "Cartao Boa: R$ 7,99|R$ 8,99"}));
}

// Where the catalogue is, what it holds and since when, and the last lookup.
void TestConsulta::statusLineTellsTheCatalogAndTheLastLookup()
{
    const QLabel &status = started->window.LblCatalogo;
    QVERIFY(!status.isHidden());
    QTRY_VERIFY2(status.toolTip().contains(QStringLiteral(": 2 produtos, atualizado em ")), qPrintable(status.toolTip()));
    QVERIFY(status.toolTip().startsWith(QStringLiteral("Catálogo produtos-statusLineTellsTheCatalogAndTheLastLookup.db:")));
    QVERIFY(status.toolTip().endsWith(QStringLiteral("Nenhuma consulta ainda.")));
    finishCode("1234");
    QVERIFY(!passesUntilShown().isEmpty());
    QVERIFY2(status.toolTip().contains(QStringLiteral("terminal 0: não cadastrado.")), qPrintable(status.toolTip()));
    // The whole text is the tooltip; the line shows what fits in the window,
    // cut between words.
    const QFontMetrics metrics(status.font());
    QVERIFY(metrics.boundingRect(QRect(0, 0, status.width(), 10000), Qt::TextWordWrap, status.text()).height()
            <= status.height());
    QVERIFY2(status.text() == status.toolTip()
                 || (status.text().endsWith(u'…') && status.toolTip().startsWith(status.text().chopped(1))),
             qPrintable(status.text()));
    QVERIFY(status.geometry().bottom() < started->window.height());
    // A message as wide as the display's 20 columns shows whole in its box.
    for (const QLineEdit *box : {&started->window.VMsg1, &started->window.VMsg2})
        QVERIFY(box->fontMetrics().horizontalAdvance(QStringLiteral("Promoção de Natal 24")) + 10 <= box->width());
}

// An import, the file removed, the file restored: the status line says each
// within seconds, with no customer scanning, and the log hears of the last two.
void TestConsulta::statusLineFollowsTheCatalogWithoutALookup()
{
    const QLabel &status = started->window.LblCatalogo;
    QTRY_VERIFY2(status.toolTip().contains(QStringLiteral(": 2 produtos, ")), qPrintable(status.toolTip()));
    QSignalSpy down(&started->window, &FrmLumicador::catalogoIndisponivel);
    QSignalSpy back(&started->window, &FrmLumicador::catalogoDeVolta);
    const QString fresh = folder.filePath(QStringLiteral("novo.db"));
    QCOMPARE(writeCatalogFile(fresh, {{"1", "Arroz", 2490}, {"2", "Feijão", 899}, {"3", "Sal", 199}}), QString());
    std::filesystem::rename(fresh.toStdString(), catalog.toStdString());
    QTRY_VERIFY2_WITH_TIMEOUT(status.toolTip().contains(QStringLiteral(": 3 produtos, ")), qPrintable(status.toolTip()), 5000);

    const QString aside = folder.filePath(QStringLiteral("guardado.db"));
    std::filesystem::rename(catalog.toStdString(), aside.toStdString());
    QTRY_VERIFY2_WITH_TIMEOUT(status.toolTip().startsWith(QStringLiteral("Catálogo indisponível desde ")),
                              qPrintable(status.toolTip()), 5000);
    QCOMPARE(down.size(), 1);
    std::filesystem::rename(aside.toStdString(), catalog.toStdString());
    QTRY_VERIFY2_WITH_TIMEOUT(status.toolTip().contains(QStringLiteral(": 3 produtos, ")), qPrintable(status.toolTip()), 5000);
    QCOMPARE(back.size(), 1);
}

// A writer holds the catalogue locked for a second: past 300 ms the terminal
// shows "Consultando...", the passes go on meanwhile, and the price follows.
void TestConsulta::slowCatalogShowsWaitingWhilePassesGoOn()
{
    {
        CatalogWriterLock writer(catalog);
        finishCode("7891234567890");
        QElapsedTimer clock;
        clock.start();
        const QStringList waiting = passesUntilShown();
        QVERIFY(!waiting.isEmpty());
        QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(started->window.Linha1[0], QStringLiteral("Cod:7891234567890"));
        QCOMPARE(started->window.Linha2[0], QStringLiteral("Consultando..."));

        int passes = 0;
        while (clock.elapsed() < 1000) {
            QTest::qWait(5);
            QVERIFY(pass().size() >= 2); // both terminals polled, nothing else shown
            ++passes;
        }
        QVERIFY2(passes >= 20, qPrintable(QString::number(passes)));
    }
    QVERIFY(!passesUntilShown().isEmpty());
    QCOMPARE(started->window.Linha1[0], QStringLiteral("Feijão Carioca 1kg"));
    QCOMPARE(started->window.Linha2[0], QStringLiteral("R$ 8,99"));
}

// However the message ticks fall after "Consultando...", the idle message
// never shows before the answer (nor, past 3 s, "Preco indisponivel").
void TestConsulta::waitingHoldsTheIdleMessagesOffUntilTheAnswer()
{
    {
        CatalogWriterLock writer(catalog);
        finishCode("7891234567890");
        QVERIFY(!passesUntilShown().isEmpty());
        QCOMPARE(started->window.Linha2[0], QStringLiteral("Consultando..."));
        for (int tick = 0; tick < 4; ++tick) {
            started->window.TMensagem_Timer();
            QCOMPARE(started->window.Linha1[0], QStringLiteral("Cod:7891234567890"));
            QCOMPARE(started->window.Linha2[0], QStringLiteral("Consultando..."));
            QVERIFY(!pass().contains(QStringLiteral("Dll_Clear(0)")));
        }
    }
    QVERIFY(!passesUntilShown().isEmpty());
    QCOMPARE(started->window.Linha2[0], QStringLiteral("R$ 8,99"));
    // The answer then shows its usual three seconds, and the idle message follows.
    for (int tick = 0; tick < 2; ++tick)
        started->window.TMensagem_Timer();
    QCOMPARE(started->window.Linha2[0], QStringLiteral("R$ 8,99"));
    started->window.TMensagem_Timer();
    QCOMPARE(started->window.Linha1[0], started->window.VMsg1.text());
}

void TestConsulta::unusableCatalogRefusesToStart()
{
    started.reset();
    FrmLumicador window;
    window.usaCatalogo(folder.filePath(QStringLiteral("nao-existe.db")));
    window.show();
    window.BtIniciar_Click();
    auto *box = window.findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY2(box->text().contains(QStringLiteral("nao-existe.db")) && box->text().contains(QStringLiteral("não existe"))
                 && box->text().contains(QStringLiteral("O serviço não foi iniciado.")),
             qPrintable(box->text()));
    QCOMPARE(window.BtIniciar.text(), QStringLiteral("Inicia"));
    QVERIFY(!window.TParalela.isActive());
}

// A lookup still waiting for the catalogue at "Termina" answers while the
// service is stopped: after the next "Inicia" nothing from before is shown,
// and both terminals count their idle messages down together.
void TestConsulta::lookupRunningAtStopIsNeverShownAfterStart()
{
    FrmLumicador &w = started->window;
    {
        CatalogWriterLock writer(catalog);
        finishCode("42");
        QTest::qWait(100);
        w.BtIniciar_Click(); // "Termina"
    }
    QTest::qWait(500); // the lookup answers meanwhile

    startStill(w);
    started->recorder.reset();
    QCOMPARE(pass(), QStringList()); // opens both fields
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(5);
        QCOMPARE(pass(), (QStringList{"Dll_Acesso(FE 30 30 4B)", "Dll_Acesso(FE 30 31 4B)"}));
    }
    QCOMPARE(w.TempoMsg[0], w.TempoMsg[1]);
    QVERIFY(!w.Linha1[0].contains(QStringLiteral("Chocolate")));
}

// "Sair" while a lookup spins in a catalogue that never answers: the window
// goes at once, without waiting for the lookup's deadline.
void TestConsulta::windowClosesAtOnceWhileALookupRuns()
{
    const QString next = catalog + QStringLiteral(".novo");
    QCOMPARE(writeNeverEndingCatalog(next), QString());
    QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(catalog).constData()) == 0);
    finishCode("42");
    QTest::qWait(200); // the lookup runs

    QElapsedTimer clock;
    clock.start();
    started->window.BtSair_Click();
    started.reset();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
}

// The catalogue's messages for this store (else for every store) replace
// the window's at each start and when the catalogue changes; an operator's
// edit wins until the next start.
void TestConsulta::headOfficeMessagesShowUntilTheOperatorEdits()
{
    started.reset();
    QCOMPARE(runSql(catalog, {QStringLiteral("CREATE TABLE mensagens (loja TEXT, mensagem1 TEXT, mensagem2 TEXT)"),
                              QStringLiteral("INSERT INTO mensagens VALUES (NULL, 'Bem-vindo', 'Rede Boa Compra'), "
                                             "('12', 'Loja 12 - Centro', 'Oferta' || char(27) || 'do dia')")}),
             QString());
    const auto window = [this](const QString &store) {
        auto opened = std::make_unique<FrmLumicador>(QStringList{Recorder::besideTests()});
        opened->usaCatalogo(catalog, ScaleLabelLayout::standard(), {}, PriceLookups::CopyMaxAgeDays, store);
        startStill(*opened);
        return opened;
    };
    Recorder recorder;
    {
        const auto everyStore = window(QStringLiteral("7"));
        QTRY_COMPARE(everyStore->VMsg1.text(), QStringLiteral("Bem-vindo"));
        QCOMPARE(everyStore->VMsg2.text(), QStringLiteral("Rede Boa Compra"));
    }
    // The log names what the terminals show, and the store.
    QTemporaryDir logFolder;
    EventLog log(logFolder.path());
    auto store12 = std::make_unique<FrmLumicador>(QStringList{Recorder::besideTests()});
    store12->usaCatalogo(catalog, ScaleLabelLayout::standard(), {}, PriceLookups::CopyMaxAgeDays, QStringLiteral("12"));
    logServiceEvents(*store12, log, QStringLiteral("12"));
    startStill(*store12);
    QTRY_COMPARE(store12->VMsg1.text(), QStringLiteral("Loja 12 - Centro"));
    QCOMPARE(store12->VMsg2.text(), QStringLiteral("Oferta do dia")); // no escape reaches the terminal
    QFile logged(QDir(logFolder.path()).filePath(EventLog::fileName(QDate::currentDate())));
    QVERIFY(logged.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(logged.readAll());
    QVERIFY2(lines.contains(QStringLiteral(", loja 12\n"))
                 && lines.contains(QStringLiteral("mensagens da rede nos terminais: mensagem 1 \"Loja 12 - Centro\", "
                                                  "mensagem 2 \"Oferta do dia\"")),
             qPrintable(lines));

    QCOMPARE(runSql(catalog, {QStringLiteral("UPDATE mensagens SET mensagem1 = 'Natal 12' WHERE loja = '12'")}), QString());
    QTRY_COMPARE_WITH_TIMEOUT(store12->VMsg1.text(), QStringLiteral("Natal 12"), 5000);
    store12->VMsg1.selectAll();
    QTest::keyClicks(&store12->VMsg1, QStringLiteral("Do operador"));
    QCOMPARE(runSql(catalog, {QStringLiteral("UPDATE mensagens SET mensagem1 = 'Ano novo 12' WHERE loja = '12'")}), QString());
    QTest::qWait(2 * PriceLookups::WatchFileMs + 500);
    QCOMPARE(store12->VMsg1.text(), QStringLiteral("Do operador"));
    store12->BtIniciar_Click(); // Termina
    startStill(*store12);
    QTRY_COMPARE(store12->VMsg1.text(), QStringLiteral("Ano novo 12"));
}

QTEST_MAIN(TestConsulta)
#include "tst_consulta.moc"
