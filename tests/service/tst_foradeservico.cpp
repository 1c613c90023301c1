/*
 * Puts a running window through a stop, a refused start and a retried start, and compares the
 * driver calls kept by its recorder with exact lists. Tests work on a window that init() has
 * started on one shared catalogue file, and they change its state through BtIniciar_Click(), which
 * stops a running service and starts a stopped one. Since take() hands over the calls and empties
 * the log, a test takes or resets just before the step it judges.
 */
#include "catalogo/catalogfile.h"
#include "harness/startedwindow.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

// A store's terminals while the service is stopped: the out-of-service message
// on both displays whenever the service ends or a start is refused, cleared at
// the next start; and a start at login that is refused, tried again.
class TestForaDeServico : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void endOfServiceTellsBothTerminals_data();
    void endOfServiceTellsBothTerminals();
    void nextStartClearsIt();
    void withoutTheMessageAStopWritesNothing();
    void refusedStartTellsTheTerminals();
    void portServedByAnotherProgramIsLeftAlone();
    void refusedStartAtLoginIsTriedAgainWithoutADialog();

private:
    static QStringList outOfService();

    QTemporaryDir folder;
    QString catalog;
    std::unique_ptr<StartedWindow> started;
};

void TestForaDeServico::initTestCase()
{
    // Set before a window exists, so code that looks up the runtime directory finds this temporary
    // folder and not that of the user's session.
    qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
    catalog = folder.filePath(QStringLiteral("produtos.db"));
    QCOMPARE(writeCatalogFile(catalog, {{"42", "Chocolate", 1234}}), QString());
}

void TestForaDeServico::init()
{
    // make_unique builds the new window before the assignment would drop an old one, so cleanup()
    // must already have emptied the pointer.
    started = std::make_unique<StartedWindow>(Recorder::besideTests(), catalog);
    started->window.ForaDeServico = QStringLiteral("Fora de servico");
}

void TestForaDeServico::cleanup()
{
    started.reset();
}

QStringList TestForaDeServico::outOfService()
{
    QStringList calls;
    // Terminal 0 gets its clear and its text before terminal 1 gets either: four calls in a fixed
    // order.
    for (int t = 0; t <= 1; ++t)
        calls << QStringLiteral("Dll_Clear(%1)").arg(t) << Recorder::displayCall(t, "Fora de servico");
    return calls;
}

void TestForaDeServico::endOfServiceTellsBothTerminals_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("Termina") << false;
    QTest::newRow("Sair, the frame, or the system's stop") << true;
}

void TestForaDeServico::endOfServiceTellsBothTerminals()
{
    QFETCH(bool, close);
    FrmLumicador &w = started->window;
    if (close)
        w.close();
    else
        w.BtIniciar_Click();
    QCOMPARE(started->recorder.take(), outOfService());
    QVERIFY(!w.TParalela.isActive());
    // Stopped, nothing more is written.
    w.close();
    // For the close row this is a second close, for the Termina row the first close of a stopped
    // window; neither may repeat the message.
    QCOMPARE(started->recorder.take(), QStringList());
}

void TestForaDeServico::nextStartClearsIt()
{
    FrmLumicador &w = started->window;
    w.BtIniciar_Click();
    started->recorder.reset();
    startStill(w);
    const QStringList calls = started->recorder.take();
    const qsizetype configured = calls.indexOf(QStringLiteral("ConfigLpt(888,500)"));
    // A missing call gives -1, and mid(0) below would then search the whole list, so this check
    // has to come first.
    QVERIFY2(configured >= 0, qPrintable(calls.join(u'\n')));
    QCOMPARE(calls.mid(configured + 1).filter(QStringLiteral("Dll_Clear")),
             (QStringList{"Dll_Clear(0)", "Dll_Clear(1)"}));
    QCOMPARE(Recorder::displayed(calls, 0), QByteArray());
}

void TestForaDeServico::withoutTheMessageAStopWritesNothing()
{
    FrmLumicador &w = started->window;
    w.ForaDeServico.clear();
    w.BtIniciar_Click();
    QCOMPARE(started->recorder.take(), QStringList());
    startStill(w);
    QCOMPARE(started->recorder.take().filter(QStringLiteral("Dll_Clear")), QStringList());
}

void TestForaDeServico::refusedStartTellsTheTerminals()
{
    FrmLumicador &w = started->window;
    w.BtIniciar_Click();
    // The start fails because no file is at the path. The file goes back right after the click,
    // since a failing check returns at once and would leave later tests without it.
    QVERIFY(QFile::rename(catalog, catalog + QStringLiteral(".fora")));
    started->recorder.reset();
    w.BtIniciar_Click();
    QVERIFY(QFile::rename(catalog + QStringLiteral(".fora"), catalog));
    QCOMPARE(w.BtIniciar.text(), QStringLiteral("Inicia"));
    const QStringList calls = started->recorder.take();
    QCOMPARE(calls.first(), QStringLiteral("ConfigLpt(888,500)"));
    // The port is configured even for this refused start, and the message follows as the only
    // other output.
    QCOMPARE(calls.mid(1), outOfService());
}

// Another window serving the same port: its terminals are not written to.
void TestForaDeServico::portServedByAnotherProgramIsLeftAlone()
{
    FrmLumicador &w = started->window;
    w.BtIniciar_Click();
    PortLock other;
    // 0x378 is 888, the port in ConfigLpt(888,500). The window was stopped first so that the port
    // could be taken here.
    QCOMPARE(other.take(0x378), QString());
    started->recorder.reset();
    w.BtIniciar_Click();
    QCOMPARE(w.BtIniciar.text(), QStringLiteral("Inicia"));
    // Not even ConfigLpt is called, unlike the start refused for its catalogue.
    QCOMPARE(started->recorder.take(), QStringList());
}

void TestForaDeServico::refusedStartAtLoginIsTriedAgainWithoutADialog()
{
    started.reset();
    const QString missing = folder.filePath(QStringLiteral("chega-depois.db"));
    // Declared before the window, so it is destroyed after it and can still record what closing
    // writes.
    Recorder recorder;
    FrmLumicador w({Recorder::besideTests()});
    w.usaCatalogo(missing);
    w.novaTentativa.enabled = true;
    w.show();
    w.BtIniciar_Click();
    QCOMPARE(w.BtIniciar.text(), QStringLiteral("Inicia"));
    QVERIFY(!w.findChild<QMessageBox *>());
    QVERIFY(w.novaTentativa.pending());
    // The wait is 30 s; up to one second may have gone by since the click.
    QVERIFY2(w.novaTentativa.dueInMs() > 29'000, qPrintable(QString::number(w.novaTentativa.dueInMs())));
    QVERIFY2(w.LblCatalogo.toolTip().contains(QStringLiteral("chega-depois.db"))
                 && w.LblCatalogo.toolTip().contains(QStringLiteral("Nova tentativa às")),
             qPrintable(w.LblCatalogo.toolTip()));

    // The catalogue comes; the next try starts the service and the line says so.
    QCOMPARE(writeCatalogFile(missing, {{"42", "Chocolate", 1234}}), QString());
    emit w.novaTentativa.due(); // its 30 s are up
    QTRY_COMPARE(w.BtIniciar.text(), QStringLiteral("Termina"));
    // The signal was emitted by hand well before the time was up, so this shows the waiting try
    // was called off, not that it ran out.
    QVERIFY(!w.novaTentativa.pending());
    QVERIFY(!w.LblCatalogo.toolTip().contains(QStringLiteral("Nova tentativa")));
    QVERIFY(!w.findChild<QMessageBox *>());
}

QTEST_MAIN(TestForaDeServico)
#include "tst_foradeservico.moc"
