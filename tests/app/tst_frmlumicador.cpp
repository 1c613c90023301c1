/*
 * Drives real FrmLumicador windows through Qt Test and checks what they show, how their timers and
 * per-slot arrays change, and which driver calls come out as text in a Recorder. Qt Test runs
 * init() and cleanup() around each test and each data row, so a row starts with an empty call list
 * and a new window. Tests then start or stop the service through clicks, key presses or a direct
 * BtIniciar_Click(). A started service shows in the caption "Termina", running timers and a
 * ConfigLpt call; a refused one in a message box whose text startErrorText() collects, with
 * verifyStopped() confirming that nothing runs.
 */
#include "app/frmlumicador.h"
#include "base/runtimefolder.h"
#include "link/driverplaces.h"
#include "harness/recorder.h"

#include <QDir>

#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

class TestFrmLumicador : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithInitialSettings();
    void controlsSitWhereDrawn_data();
    void controlsSitWhereDrawn();
    void focusStartsOnStartButtonAndFollowsTabOrder();
    void enterOrEscapeInTextBoxClicksNothing();
    void enterOnAFocusedButtonClicksIt_data();
    void enterOnAFocusedButtonClicksIt();

    void startWithDefaultsConfiguresThePort();
    void startStopStartConfiguresAtEachStart();
    void captionIsReadWithoutAcceleratorMarks_data();
    void captionIsReadWithoutAcceleratorMarks();
    void startResetTouchesOnlyItsMembers();
    void exitMakesNoCall();
    void closingFromTheFrameWhileRunningMakesNoCall();

    void overflowingValueRefusesToStart_data();
    void overflowingValueRefusesToStart();
    void missingLibraryRefusesToStartAndIsRetried();
    void missingEntryPointRefusesToStart();
    void localCopyWithoutItsFolderRefusesToStart();
    void portServedByAnotherProgramRefusesToStart();
    void portLockLeftBehindIsTakenOver_data();
    void portLockLeftBehindIsTakenOver();

private:
    static QString startErrorText(FrmLumicador &window);
    static void verifyStopped(FrmLumicador &window);

    // Holds the runtime files of this run, apart from those of the user's own session, and is
    // removed with the test object.
    QTemporaryDir runtimeDir;
    Recorder recorder;
    std::unique_ptr<FrmLumicador> window;
};

void TestFrmLumicador::initTestCase()
{
    // Has to happen before the first window starts its service, as the environment is shared by
    // the whole process. QTEST_MAIN has already built the application object by now.
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
}

void TestFrmLumicador::init()
{
    // Emptied before the window is built, so that a driver call made by the constructor would show
    // up in opensWithInitialSettings().
    recorder.reset();
    window = std::make_unique<FrmLumicador>();
}

void TestFrmLumicador::cleanup()
{
    // Qt Test runs this after a failed test too, so a service left running there ends with its
    // window and does not hold its port or tick into the next test.
    window.reset();
}

// Returns the text of the message box the window has open and closes the box, or returns an empty
// string if there is none. Callers use the empty result as proof that a start was not refused. The
// box is looked up after BtIniciar_Click() has returned, so this works only while the window shows
// it without blocking.
QString TestFrmLumicador::startErrorText(FrmLumicador &window)
{
    auto *box = window.findChild<QMessageBox *>();
    if (!box)
        return {};
    const QString text = box->text();
    box->close();
    // A box that deletes itself on closing does so through a deferred event. Delivering it here
    // keeps the next findChild() from returning the old box with its old text.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return text;
}

// QCOMPARE and QVERIFY leave only the function they stand in: after a failure here the test is
// marked as failed, but the caller runs on.
void TestFrmLumicador::verifyStopped(FrmLumicador &window)
{
    QCOMPARE(window.BtIniciar.text(), QStringLiteral("Inicia"));
    QVERIFY(!window.TParalela.isActive());
    QVERIFY(!window.TMensagem.isActive());
}

void TestFrmLumicador::opensWithInitialSettings()
{
    window->show();
    // The space at the end belongs to the expected title; the comparison is exact.
    QCOMPARE(window->windowTitle(), QStringLiteral("Lumicador de Preços "));
    QCOMPARE(window->size(), QSize(274, 251));
    QVERIFY(window->LblCatalogo.isHidden()); // the status line comes with a catalogue only
    QCOMPARE(window->Label1.text(), QStringLiteral("Porta LPT"));
    QCOMPARE(window->Label2.text(), QStringLiteral("Mensagem 1"));
    QCOMPARE(window->Label3.text(), QStringLiteral("Mensagem 2"));
    QCOMPARE(window->Label4.text(), QStringLiteral("TimeOut"));
    QCOMPARE(window->VPorta.text(), QStringLiteral("378"));
    QCOMPARE(window->VTimeout.text(), QStringLiteral("500"));
    QCOMPARE(window->VMsg1.text(), QStringLiteral("Passe o Produto"));
    QCOMPARE(window->VMsg2.text(), QStringLiteral("Quorlen Tecnologia"));
    QCOMPARE(window->BtIniciar.text(), QStringLiteral("Inicia"));
    QCOMPARE(window->BtSair.text(), QStringLiteral("Sair"));

    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred with its frame, where the platform frames it at once; elsewhere
    // as placed before the frame's size is known.
    const QPoint offCentre = window->frameGeometry().center() - screen.center();
    // The limit is on the sum of both distances: 4 across and 5 down give 9 and pass, 6 and 5 give
    // 11 and fail.
    QVERIFY2(offCentre.manhattanLength() <= 10, qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));

    QCOMPARE(window->TParalela.interval(), 10);
    QCOMPARE(window->TMensagem.interval(), 1000);
    QCOMPARE(window->TMensagem.timerType(), Qt::PreciseTimer); // ticks a second apart, not 5 % off
    verifyStopped(*window);
    QVERIFY(recorder.calls().isEmpty());

    QCOMPARE(window->Terminal, 0);
    QVERIFY(window->Comando.isEmpty());
    QVERIFY(window->Tecla.isEmpty());
    for (int i = 0; i < FrmLumicador::SlotCount; ++i) {
        // Pointers avoid copying the arrays. The braced list needs one common type, so an array of
        // another element type has to go into a list of its own, as the texts do below.
        for (const auto *flags : {&window->ProxMsg, &window->TempoMsg, &window->Atualiza,
                                  &window->Editando, &window->Posicao, &window->Estado})
            QCOMPARE((*flags)[i], 0);
        for (const auto *texts : {&window->Linha1, &window->Linha2, &window->Entrada, &window->Mascara})
            QVERIFY((*texts)[i].isEmpty());
    }
}

void TestFrmLumicador::controlsSitWhereDrawn_data()
{
    // Rows carry names rather than widget pointers because Qt Test runs this function before
    // init(), when there is no window to point into.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Label1") << "Label1" << QRect(16, 16, 65, 17);
    QTest::newRow("VPorta") << "VPorta" << QRect(16, 32, 49, 24);
    QTest::newRow("Label4") << "Label4" << QRect(16, 72, 57, 17);
    QTest::newRow("VTimeout") << "VTimeout" << QRect(16, 88, 49, 24);
    QTest::newRow("Label2") << "Label2" << QRect(16, 136, 105, 17);
    QTest::newRow("VMsg1") << "VMsg1" << QRect(16, 152, 113, 27);
    QTest::newRow("Label3") << "Label3" << QRect(16, 184, 73, 17);
    QTest::newRow("VMsg2") << "VMsg2" << QRect(16, 200, 113, 27);
    QTest::newRow("BtIniciar") << "BtIniciar" << QRect(160, 72, 89, 25);
    QTest::newRow("BtSair") << "BtSair" << QRect(160, 96, 89, 25);
}

void TestFrmLumicador::controlsSitWhereDrawn()
{
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    const QHash<QString, QWidget *> controls{
        {"Label1", &window->Label1}, {"VPorta", &window->VPorta},
        {"Label4", &window->Label4}, {"VTimeout", &window->VTimeout},
        {"Label2", &window->Label2}, {"VMsg1", &window->VMsg1},
        {"Label3", &window->Label3}, {"VMsg2", &window->VMsg2},
        {"BtIniciar", &window->BtIniciar}, {"BtSair", &window->BtSair}};
    // value() gives a null pointer for an unknown name, and the next line dereferences it, so a
    // new data row needs its entry in the table above as well.
    QWidget *widget = controls.value(control);
    QCOMPARE(widget->geometry(), geometry);

    // Nothing moves or scales with the window.
    window->show();
    window->resize(600, 500);
    QCOMPARE(widget->geometry(), geometry);
}

void TestFrmLumicador::focusStartsOnStartButtonAndFollowsTabOrder()
{
    window->show();
    // Focus is only reported for an active window; without the wait focusWidget() could still be
    // null.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(QApplication::focusWidget(), &window->BtIniciar);

    // The order differs from the layout: VTimeout comes next to last although it sits above both
    // message boxes. Ending on BtIniciar, where the focus began, shows that the six stops form a
    // closed ring.
    const QList<QWidget *> order{&window->VPorta, &window->VMsg1, &window->VMsg2,
                                 &window->BtSair, &window->VTimeout, &window->BtIniciar};
    for (QWidget *expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
}

// Guards against dialog habits: a default button would let Return in a text box start the service
// or exit, and Escape would close the window.
void TestFrmLumicador::enterOrEscapeInTextBoxClicksNothing()
{
    window->show();
    for (QLineEdit *box : {&window->VPorta, &window->VTimeout, &window->VMsg1, &window->VMsg2}) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        QTest::keyClick(box, Qt::Key_Escape);
    }
    QVERIFY(window->isVisible());
    verifyStopped(*window);
    QVERIFY(recorder.calls().isEmpty());
}

void TestFrmLumicador::enterOnAFocusedButtonClicksIt_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestFrmLumicador::enterOnAFocusedButtonClicksIt()
{
    QFETCH(int, key);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(QApplication::focusWidget(), &window->BtIniciar);
    QTest::keyClick(&window->BtIniciar, Qt::Key(key));
    // The port is read as hexadecimal: 378 is 3*256 + 7*16 + 8 = 888. The timeout is decimal.
    // take() also empties the list, so the check at the end covers both the stop and the exit that
    // follow.
    QCOMPARE(recorder.take(), QStringList{"ConfigLpt(888,500)"});
    QCOMPARE(window->BtIniciar.text(), QStringLiteral("Termina"));
    QTest::keyClick(&window->BtIniciar, Qt::Key(key));
    verifyStopped(*window);

    window->BtSair.setFocus();
    QTest::keyClick(&window->BtSair, Qt::Key(key));
    QVERIFY(!window->isVisible());
    QVERIFY(recorder.calls().isEmpty());
}

void TestFrmLumicador::startWithDefaultsConfiguresThePort()
{
    QTest::mouseClick(&window->BtIniciar, Qt::LeftButton);
    QCOMPARE(recorder.take(), QStringList{"ConfigLpt(888,500)"});
    QCOMPARE(window->BtIniciar.text(), QStringLiteral("Termina"));
    QVERIFY(window->TParalela.isActive());
    // Both timers are idle until a start, see verifyStopped(), and must run together from here on.
    QVERIFY(window->TMensagem.isActive());
}

void TestFrmLumicador::startStopStartConfiguresAtEachStart()
{
    window->BtIniciar_Click();
    window->VPorta.setText(QStringLiteral("3bc")); // taken at the next start only
    window->VTimeout.setText(QStringLiteral("2.5"));
    window->BtIniciar_Click();
    verifyStopped(*window);
    QCOMPARE(recorder.take(), QStringList{"ConfigLpt(888,500)"});

    window->BtIniciar_Click();
    // Lower-case digits count too: 3bc is 3*256 + 11*16 + 12 = 956. The timeout 2.5 arrives as 2,
    // a tie rounded to the even neighbour.
    QCOMPARE(recorder.take(), QStringList{"ConfigLpt(956,2)"});
    QCOMPARE(window->BtIniciar.text(), QStringLiteral("Termina"));
}

// Some desktops put accelerator marks into button texts.
void TestFrmLumicador::captionIsReadWithoutAcceleratorMarks_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("starts");
    QTest::newRow("Inicia") << "Inicia" << true;
    QTest::newRow("&Inicia") << "&Inicia" << true;
    QTest::newRow("Ini&cia") << "Ini&cia" << true;
    // A doubled ampersand stands for a real one, so this caption reads "&Inicia" and does not
    // match.
    QTest::newRow("&&Inicia, a literal ampersand") << "&&Inicia" << false;
    QTest::newRow("inicia") << "inicia" << false;
    QTest::newRow("&Termina") << "&Termina" << false;
}

void TestFrmLumicador::captionIsReadWithoutAcceleratorMarks()
{
    QFETCH(QString, caption);
    QFETCH(bool, starts);
    window->BtIniciar.setText(caption);
    window->BtIniciar_Click();
    QCOMPARE(recorder.take().size(), starts ? 1 : 0);
    // The caption itself decides what a click does. Whatever does not read exactly "Inicia" takes
    // the stop path, which makes no call and writes "Inicia" back; so even "inicia" ends up
    // corrected without a start.
    QCOMPARE(window->BtIniciar.text(), starts ? QStringLiteral("Termina") : QStringLiteral("Inicia"));
    QCOMPARE(window->TParalela.isActive(), starts);
}

void TestFrmLumicador::startResetTouchesOnlyItsMembers()
{
    FrmLumicador &w = *window;
    // Slots 0 and 1 get different numbers, 7 and 8, so a value carried from one slot to the other
    // would be noticed as well as a wrong reset.
    auto fill = [&w](int i, qint16 n) {
        w.ProxMsg[i] = w.TempoMsg[i] = w.Atualiza[i] = w.Editando[i] = w.Posicao[i] = w.Estado[i] = n;
        w.Linha1[i] = w.Linha2[i] = w.Entrada[i] = w.Mascara[i] = QString::number(n);
    };
    fill(0, 7);
    fill(1, 8);
    w.Terminal = 2;
    w.Tecla = QStringLiteral("k");
    w.Comando = QStringLiteral("c");

    w.BtIniciar_Click();
    w.BtIniciar_Click(); // a stop resets nothing
    for (int i = 0; i <= 1; ++i) {
        // The number fill() put into this slot. Members that still hold it were left alone by the
        // start; the four compared with 1 or 0 were reset.
        const qint16 n = static_cast<qint16>(7 + i);
        QCOMPARE(w.ProxMsg[i], 1);
        QCOMPARE(w.TempoMsg[i], 1);
        QCOMPARE(w.Atualiza[i], 0);
        QCOMPARE(w.Estado[i], 0);
        QCOMPARE(w.Editando[i], n);
        QCOMPARE(w.Posicao[i], n);
        for (const QString &kept : {w.Linha1[i], w.Linha2[i], w.Entrada[i], w.Mascara[i]})
            QCOMPARE(kept, QString::number(n));
    }
    // Slot 2 was never filled. A reset reaching past slot 1 would have left 1 here.
    QCOMPARE(w.ProxMsg[2], 0);
    QCOMPARE(w.TempoMsg[2], 0);
    QCOMPARE(w.Terminal, 2);
    QCOMPARE(w.Tecla, QStringLiteral("k"));
    QCOMPARE(w.Comando, QStringLiteral("c"));
}

void TestFrmLumicador::exitMakesNoCall()
{
    window->show();
    window->BtIniciar_Click();
    // Drops the ConfigLpt of the start, so that what is checked below can only come from the exit.
    recorder.reset();
    QTest::mouseClick(&window->BtSair, Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->TParalela.isActive());
    QVERIFY(!window->TMensagem.isActive());
    QVERIFY(recorder.calls().isEmpty());
}

// Opened as the program opens it: closing deletes the window with its timers.
void TestFrmLumicador::closingFromTheFrameWhileRunningMakesNoCall()
{
    // This window deletes itself, so it cannot be the fixture's, which the unique_ptr would delete
    // a second time. QPointer turns null once the object is gone.
    QPointer<FrmLumicador> opened = new FrmLumicador;
    opened->setAttribute(Qt::WA_DeleteOnClose);
    opened->show();
    opened->BtIniciar_Click();
    recorder.reset();
    QVERIFY(opened->close());
    // The deletion is deferred, so the event loop has to run; QTRY_VERIFY keeps it running while
    // it waits.
    QTRY_VERIFY(opened.isNull());
    // Five intervals of the 10 ms timer: time enough for a timer that outlived the window to tick
    // and leave a call.
    QTest::qWait(50);
    QVERIFY(recorder.calls().isEmpty());
}

void TestFrmLumicador::overflowingValueRefusesToStart_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("timeout");
    // Fragments the message must contain, not its full text, so wording around them may change
    // freely.
    QTest::addColumn<QStringList>("mentions");
    // The port is said back in hexadecimal, with what a person may type
    // (the wrapped 32-bit forms the box also takes are for the manual).
    QTest::newRow("port 10000") << "10000" << "500"
                                << QStringList{"Porta LPT", "\"10000\" lido em hexadecimal é 10000",
                                               "escreva um número hexadecimal de 0 a FFFF", "378, 278 ou 3BC"};
    // Like 10000, which is 65536 and so just one above FFFF (65535), this has too many digits for
    // the range and must be quoted as typed.
    QTest::newRow("port 123456") << "123456" << "500" << QStringList{"\"123456\" lido em hexadecimal é 123456"};
    QTest::newRow("timeout 40000") << "378" << "40000" << QStringList{"TimeOut", "\"40000\"", "40000"};
    // Rounding is applied before the range check: 32767.5 becomes 32768, one more than a signed
    // 16-bit number holds. Cutting the fraction off would have let it through.
    QTest::newRow("timeout 32767.5") << "378" << "32767.5" << QStringList{"TimeOut", "32767.5"};
    // With both values out of range the message must be about the timeout, which fixes the order
    // of the two checks.
    QTest::newRow("both: timeout first") << "10000" << "1E9" << QStringList{"TimeOut", "\"1E9\""};
}

void TestFrmLumicador::overflowingValueRefusesToStart()
{
    QFETCH(QString, port);
    QFETCH(QString, timeout);
    QFETCH(QStringList, mentions);

    window->show();
    window->VPorta.setText(port);
    window->VTimeout.setText(timeout);
    window->BtIniciar_Click();

    const QString message = startErrorText(*window);
    for (const QString &mention : mentions + QStringList{"O serviço não foi iniciado."})
        QVERIFY2(message.contains(mention), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("FFFF8000")), qPrintable(message));
    verifyStopped(*window);
    QVERIFY(recorder.calls().isEmpty());
    // The typed values stay in the boxes after a refusal, so the user can correct them rather than
    // type them again.
    QCOMPARE(window->VPorta.text(), port);
    QCOMPARE(window->VTimeout.text(), timeout);
    QCOMPARE(window->VMsg1.text(), QStringLiteral("Passe o Produto"));
    QCOMPARE(window->ProxMsg[0], 0); // no start reset either

    // The same window must start once the values fit: a refusal leaves nothing behind that blocks
    // the next attempt.
    window->VPorta.setText(QStringLiteral("378"));
    window->VTimeout.setText(QStringLiteral("500"));
    window->BtIniciar_Click();
    QCOMPARE(recorder.calls(), QStringList{"ConfigLpt(888,500)"});
}

void TestFrmLumicador::missingLibraryRefusesToStartAndIsRetried()
{
    // Declared before the window and the second recorder, so it is destroyed after them and the
    // folder is removed last.
    QTemporaryDir folder;
    const QString path = folder.filePath(driverFileName());
    FrmLumicador w({path});
    w.show();
    w.BtIniciar_Click();
    const QString message = startErrorText(w);
    QVERIFY2(message.contains(driverFileName()) && message.contains(QDir::toNativeSeparators(path) + QStringLiteral(": não existe"))
                 && message.contains(driverInstallHint()) && message.contains("O serviço não foi iniciado.")
                 && !message.contains("liblib"),
             qPrintable(message));
    verifyStopped(w);

    // The library now appears at the very path that failed, and the same window is used again; it
    // must look for the file anew and not remember the failure.
    QVERIFY(QFile::copy(Recorder::besideTests(), path));
    // A copy under another path is a separate library with its own call list, so the fixture's
    // recorder would not see these calls.
    Recorder copy(path);
    QVERIFY(copy.calls().isEmpty());
    w.BtIniciar_Click();
    QCOMPARE(startErrorText(w), QString());
    QCOMPARE(copy.calls(), QStringList{"ConfigLpt(888,500)"});
    QCOMPARE(w.BtIniciar.text(), QStringLiteral("Termina"));
}

// A copy that could never be made is said at "Inicia", with how to mend it,
// rather than found missing the day the server is out.
void TestFrmLumicador::localCopyWithoutItsFolderRefusesToStart()
{
    const QString folder = QDir::temp().filePath(QStringLiteral("lumicador-nao-ha"));
    // The test means nothing if the folder happens to exist, so that is ruled out first.
    QVERIFY(!QFileInfo::exists(folder));
    Recorder recorder;
    FrmLumicador w;
    w.usaCatalogo(QStringLiteral("postgresql://loja@127.0.0.1:1/lumicador"), ScaleLabelLayout::standard(),
                  folder + QStringLiteral("/copia.db"));
    w.show();
    w.BtIniciar_Click();
    const QString message = startErrorText(w);
    // The text has to name the folder, which shows that the start was refused because of the local
    // copy and not because of the database.
    QVERIFY2(message.contains(QDir::toNativeSeparators(folder)) && message.contains(QStringLiteral("não existe"))
                 && message.contains(QStringLiteral("copia-local")),
             qPrintable(message));
    QCOMPARE(recorder.calls(), QStringList());
    verifyStopped(w);
}

void TestFrmLumicador::missingEntryPointRefusesToStart()
{
    const QString path = Recorder::besideTests(QStringLiteral(DRIVER_WITHOUT_POSCUR));
    Recorder partial(path);
    FrmLumicador w({path});
    w.show();
    w.BtIniciar_Click();
    const QString message = startErrorText(w);
    QVERIFY2(message.contains("Dll_PosCur") && message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    verifyStopped(w);
    // No call may go out before the refusal, so the entry points have to be checked ahead of
    // ConfigLpt. The fixture's recorder staying empty shows that the window did not fall back on
    // the library beside the tests.
    QVERIFY(partial.calls().isEmpty());
    QVERIFY(recorder.calls().isEmpty());
}

// Two programs of one user on one port would share its terminals' keys.
void TestFrmLumicador::portServedByAnotherProgramRefusesToStart()
{
    window->BtIniciar_Click();
    QCOMPARE(recorder.take(), QStringList{"ConfigLpt(888,500)"});

    // Both windows live in one process, so the holder named in the message is this process itself.
    // The port must count as taken even then.
    FrmLumicador second;
    second.show();
    second.BtIniciar_Click();
    const QString message = startErrorText(second);
    QVERIFY2(message.contains(QStringLiteral("porta 378 já é atendida"))
                 && message.contains(QStringLiteral("(processo %1)").arg(QCoreApplication::applicationPid()))
                 && message.contains("O serviço não foi iniciado."),
             qPrintable(message));
    verifyStopped(second);
    QVERIFY(recorder.calls().isEmpty());

    second.VPorta.setText(QStringLiteral("3bc")); // another port is free
    // The refusal left the caption at "Inicia", so this click is a start again.
    second.BtIniciar_Click();
    QCOMPARE(recorder.take(), QStringList{"ConfigLpt(956,500)"});
    // Stops the service on 3bc; without it the click after the change to 378 would be a stop
    // instead of a start.
    second.BtIniciar_Click();

    window->BtIniciar_Click(); // "Termina" gives the port up
    second.VPorta.setText(QStringLiteral("378"));
    second.BtIniciar_Click();
    QCOMPARE(startErrorText(second), QString());
    QCOMPARE(recorder.take(), QStringList{"ConfigLpt(888,500)"});
    second.BtSair_Click(); // and so does "Sair"
    window->BtIniciar_Click();
    QCOMPARE(window->BtIniciar.text(), QStringLiteral("Termina"));
}

// Whatever a crash or a power cut leaves in the lock file, the port is free
// once its holder is gone.
void TestFrmLumicador::portLockLeftBehindIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    // The content is one item per line: process number, program name, host name. Here the host is
    // this one, so only the process number can tell that the holder is gone.
    QTest::newRow("a program that died") << QByteArray("999999\ntst_frmlumicador\n") + QSysInfo::machineHostName().toUtf8() + "\n";
    QTest::newRow("empty, as a power cut leaves it") << QByteArray();
    QTest::newRow("garbage") << QByteArray("\x01\xFFnot a lock\n\n\n\n");
    // Uses the number of this running process on purpose: judged by the number alone the holder
    // would seem alive, and only the host name speaks against it.
    QTest::newRow("another host's") << QByteArray::number(QCoreApplication::applicationPid()) + "\nlumicador\noutro-computador\n";
}

void TestFrmLumicador::portLockLeftBehindIsTakenOver()
{
    QFETCH(QByteArray, content);
    // The path must match the one the window uses for port 378; with any other name the start
    // would succeed without ever meeting the leftover file.
    QFile lock(RuntimeFolder::find().path + QStringLiteral("/lumicador-porta-378.lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(content);
    // Closing writes the content out before the window reads it, and leaves a plain file that
    // nobody holds.
    lock.close();

    window->BtIniciar_Click();
    QCOMPARE(startErrorText(*window), QString());
    QCOMPARE(window->BtIniciar.text(), QStringLiteral("Termina"));
}

// Supplies main() with the application object the widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestFrmLumicador)
#include "tst_frmlumicador.moc"
