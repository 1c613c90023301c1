/*
 * Steps the service by hand and checks both the window's per-terminal arrays and the exact driver
 * calls. A key queued in the recorder is read by a later polling pass, which may finish a query. A
 * countdown tick loads a message into Linha1 and Linha2 and raises Atualiza, and the next pass
 * writes the lines out and lowers the flag. Tests therefore open the fields with one pass() before
 * typing, and run a pass after a load before looking for the next. The last test alone leaves the
 * work to the real timers.
 */
#include "base/windows1252.h"
#include "harness/startedwindow.h"

#include <QRandomGenerator>
#include <QTest>

// The polling pass and the message countdown, driven by calling their handlers
// against the recording driver.
class TestServico : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstPassOpensBothFieldsAndCallsNothing();
    void finishedQueryRefreshesInTheSameCall();
    void emptyQueryShowsCodAlone();
    void timerRefreshFollowsTheKeyOfThatCall();
    void loadsAlternateTheTwoMessages();
    void emptiedMessageGivesEmptyLine();
    void controlCharactersInAMessageShowAsBlanks();
    void queryDelaysThatTerminalsLoads_data();
    void queryDelaysThatTerminalsLoads();
    void fieldLeftOpenAcrossStopAndStartContinues();
    void longRunKeepsSlotTwoAndTerminalBetweenPasses();
    void realTimersDriveTheService();

private:
    QStringList pass();
    void typeOnTerminal0(const QByteArray &keys);
    static QStringList refresh(int terminal, const QString &line1, const QString &line2);

    std::unique_ptr<StartedWindow> started;
};

void TestServico::init()
{
    started.reset(); // the port is free again
    started = std::make_unique<StartedWindow>();
}

// Runs one polling call and returns what the driver got since the last take(), so calls left over
// from an earlier step would show up in the result too.
QStringList TestServico::pass()
{
    started->window.TParalela_Timer();
    started->window.TParalela.stop(); // the test, not the clock, runs the passes
    return started->recorder.take();
}

// One key per pass on terminal 0; terminal 1 gets no key.
void TestServico::typeOnTerminal0(const QByteArray &keys)
{
    for (const char key : keys) {
        // queueKey() names no terminal: terminal 0 is polled first in a pass and so takes the key.
        // Its field must already be open, because the pass that opens a field does not poll. The
        // cast keeps bytes above 127 from turning negative where char is signed.
        started->recorder.queueKey(static_cast<unsigned char>(key));
        pass();
    }
}

// Gives the four calls that redraw a terminal: clear, first line, cursor to the second line,
// second line. The texts are converted to Windows-1252 because the recorded calls hold the bytes
// sent.
QStringList TestServico::refresh(int terminal, const QString &line1, const QString &line2)
{
    return {QStringLiteral("Dll_Clear(%1)").arg(terminal), Recorder::displayCall(terminal, toWindows1252(line1)),
            QStringLiteral("Dll_PosCur(%1,1,0)").arg(terminal), Recorder::displayCall(terminal, toWindows1252(line2))};
}

void TestServico::firstPassOpensBothFieldsAndCallsNothing()
{
    FrmLumicador &w = started->window;
    QVERIFY(pass().isEmpty());
    for (int t = 0; t <= 1; ++t) {
        QCOMPARE(w.Estado[t], 1);
        QCOMPARE(w.Editando[t], 1);
        QCOMPARE(w.Mascara[t], QStringLiteral("99999999999999"));
        // Counts from 1 and is the place of the next key: after "12" it is 3.
        QCOMPARE(w.Posicao[t], 1);
    }
    // One past the last terminal, where a count over 0 and 1 ends.
    QCOMPARE(w.Terminal, 2);
    const QStringList bothPolled{"Dll_Acesso(FE 30 30 4B)", "Dll_Acesso(FE 30 31 4B)"};
    QCOMPARE(pass(), bothPolled);
}

void TestServico::finishedQueryRefreshesInTheSameCall()
{
    FrmLumicador &w = started->window;
    pass();
    // Thirteen digits leave the fourteen-place mask one short, so the next digit finishes the
    // query without Enter.
    typeOnTerminal0("1234567890123");
    started->recorder.queueKey('4');
    QStringList expected{"Dll_Acesso(FE 30 30 4B)"};
    // The redraw stands between the two polls: terminal 0 is dealt with completely before terminal
    // 1 is asked.
    expected << refresh(0, "Cod:12345678901234", "Preco Item") << "Dll_Acesso(FE 30 31 4B)";
    QCOMPARE(pass(), expected);
    QCOMPARE(w.Linha1[0], QStringLiteral("Cod:12345678901234"));
    QCOMPARE(w.Linha2[0], QStringLiteral("Preco Item"));
    // The query restarts this terminal's countdown, so its answer stays up for three ticks.
    // Atualiza is already 0 because the same call wrote the lines.
    QCOMPARE(w.TempoMsg[0], 3);
    QCOMPARE(w.Atualiza[0], 0);
    QCOMPARE(w.Estado[0], 0);

    // The next call opens a new field without polling; the one after polls.
    QCOMPARE(pass(), QStringList{"Dll_Acesso(FE 30 31 4B)"});
    QCOMPARE(w.Entrada[0], QString());
    QCOMPARE(pass(), (QStringList{"Dll_Acesso(FE 30 30 4B)", "Dll_Acesso(FE 30 31 4B)"}));
}

void TestServico::emptyQueryShowsCodAlone()
{
    pass();
    started->recorder.queueKey('\r');
    const QStringList calls = pass();
    // Index 0 is the poll of terminal 0; the four calls after it are the redraw.
    QCOMPARE(calls.mid(1, 4), refresh(0, "Cod:", "Preco Item"));
}

void TestServico::timerRefreshFollowsTheKeyOfThatCall()
{
    FrmLumicador &w = started->window;
    pass();
    typeOnTerminal0("12");
    w.TMensagem_Timer(); // loads the first message on both terminals
    // Two characters are in the field, so key 127 sends the 44 08 call twice and empties it. The
    // key is handled before the waiting message is written, and terminal 1, with no key, only
    // polls and redraws.
    started->recorder.queueKey(127);
    QStringList expected{"Dll_Acesso(FE 30 30 4B)", "Dll_Acesso(FE 30 30 44 08)",
                         "Dll_Acesso(FE 30 30 44 08)"};
    expected << refresh(0, "Passe o Produto", " ") << "Dll_Acesso(FE 30 31 4B)"
             << refresh(1, "Passe o Produto", " ");
    QCOMPARE(pass(), expected);
    QCOMPARE(w.Editando[0], 1);
    QCOMPARE(w.Estado[0], 1);
    QCOMPARE(w.Posicao[0], 1);
    QCOMPARE(w.Entrada[0], QString());
}

void TestServico::loadsAlternateTheTwoMessages()
{
    FrmLumicador &w = started->window;
    pass();
    typeOnTerminal0("55");
    const QList<QPair<QString, QString>> messages{{"Passe o Produto", " "}, {" ", "Quorlen Tecnologia"}};
    // Twelve ticks give four loads. A load sets TempoMsg to 3, the next two ticks only count down,
    // and the third loads the other message: ticks 1, 4, 7 and 10.
    for (int load = 0; load < 4; ++load) {
        for (int tick = 0; tick < 3; ++tick) {
            w.TMensagem_Timer();
            // It is 0 on the later ticks only because the pass after the load has lowered it.
            QCOMPARE(w.Atualiza[0], tick == 0 ? 1 : 0);
            if (tick == 0) {
                QCOMPARE(w.Linha1[0], messages[load % 2].first);
                QCOMPARE(w.Linha2[0], messages[load % 2].second);
                QCOMPARE(w.ProxMsg[0], load % 2 == 0 ? 2 : 1);
                QCOMPARE(w.TempoMsg[0], 3);
                QCOMPARE(w.Linha1[1], w.Linha1[0]);
                // Typing goes on untouched by the load.
                QCOMPARE(w.Entrada[0], QStringLiteral("55"));
                QCOMPARE(w.Posicao[0], 3);
                QCOMPARE(w.Editando[0], 1);
                const QStringList calls = pass();
                QCOMPARE(calls.mid(1, 4), refresh(0, messages[load % 2].first, messages[load % 2].second));
            }
        }
    }
    QCOMPARE(w.TempoMsg[2], 0);
    QCOMPARE(w.ProxMsg[2], 0);
}

void TestServico::emptiedMessageGivesEmptyLine()
{
    FrmLumicador &w = started->window;
    w.VMsg1.clear();
    w.TMensagem_Timer();
    QCOMPARE(w.Linha1[0], QString());
    QCOMPARE(w.Linha2[0], QStringLiteral(" "));
}

// A message pasted with control characters shows them as blanks: text for the
// display, never a command to the terminal.
void TestServico::controlCharactersInAMessageShowAsBlanks()
{
    FrmLumicador &w = started->window;
    w.VMsg1.setText(QStringLiteral("Oferta\x1b[2J\tHoje"));
    w.TMensagem_Timer();
    // The escape and the tab each become one blank, while the printable "[2J" stays, so the text
    // keeps its length.
    QCOMPARE(w.Linha1[0], QStringLiteral("Oferta [2J Hoje"));
}

void TestServico::queryDelaysThatTerminalsLoads_data()
{
    QTest::addColumn<int>("ticksBeforeQuery");
    QTest::newRow("right after a load") << 0;
    QTest::newRow("after one tick") << 1;
    QTest::newRow("after two ticks") << 2;
}

void TestServico::queryDelaysThatTerminalsLoads()
{
    QFETCH(int, ticksBeforeQuery);
    FrmLumicador &w = started->window;
    pass();
    w.TMensagem_Timer(); // both load, in step
    // Lowers the flags of the first load; left up, they would be counted as a load at tick 1
    // below.
    pass();
    for (int i = 0; i < ticksBeforeQuery; ++i)
        w.TMensagem_Timer();
    started->recorder.queueKey('\r');
    pass();
    QCOMPARE(w.TempoMsg[0], 3);

    int loadTick[2] = {-1, -1};
    for (int tick = 1; tick <= 6 && (loadTick[0] < 0 || loadTick[1] < 0); ++tick) {
        w.TMensagem_Timer();
        for (int t = 0; t <= 1; ++t) {
            if (w.Atualiza[t] == 1 && loadTick[t] < 0)
                loadTick[t] = tick;
        }
        pass();
    }
    // The query sets terminal 0 back to 3 while terminal 1 goes on counting. After two ticks
    // terminal 1 has 1 left and loads at tick 1, terminal 0 at tick 3: a difference of 2.
    QCOMPARE(loadTick[0] - loadTick[1], ticksBeforeQuery);
}

void TestServico::fieldLeftOpenAcrossStopAndStartContinues()
{
    FrmLumicador &w = started->window;
    pass();
    typeOnTerminal0("12");
    w.BtIniciar_Click(); // stop
    w.BtIniciar_Click(); // start
    // The start set both timers going again; they are stopped so that only the test's own calls
    // move the state.
    w.TParalela.stop();
    w.TMensagem.stop();
    QCOMPARE(started->recorder.take(), QStringList{"ConfigLpt(888,500)"});
    // The start puts the terminal back to the opening step but keeps what was typed, which is why
    // the next pass polls nothing for it.
    QCOMPARE(w.Estado[0], 0);

    QCOMPARE(pass(), QStringList{}); // Gget finds the field open
    QCOMPARE(w.Estado[0], 1);
    QCOMPARE(w.Entrada[0], QStringLiteral("12"));
    typeOnTerminal0("3");
    QCOMPARE(w.Entrada[0], QStringLiteral("123"));
    QCOMPARE(w.Posicao[0], 4);
}

void TestServico::longRunKeepsSlotTwoAndTerminalBetweenPasses()
{
    FrmLumicador &w = started->window;
    // The fixed seed repeats the same keys and ticks in each run, so a failure can be reproduced.
    QRandomGenerator random(99);
    for (int i = 0; i < 3000; ++i) {
        const int roll = random.bounded(10);
        // Four passes in ten get a key on average: roll 0 gives Enter, rolls 1 to 3 a random
        // digit.
        if (roll < 4)
            started->recorder.queueKey(roll == 0 ? 13 : '0' + random.bounded(10));
        if (random.bounded(20) == 0)
            w.TMensagem_Timer();
        pass();
        QCOMPARE(w.Terminal, 2);
        QCOMPARE(w.Atualiza[0] + w.Atualiza[1], 0);
        // Reads as an implication: a terminal in state 1 must have its field open.
        QVERIFY(w.Estado[0] != 1 || w.Editando[0] == 1);
        QVERIFY(w.Estado[1] != 1 || w.Editando[1] == 1);
    }
    // Terminal rests at 2 between passes, so code that used it as an index outside a pass would
    // write to slot 2. The slot staying empty shows that none did.
    for (const auto *flags : {&w.ProxMsg, &w.TempoMsg, &w.Atualiza, &w.Editando, &w.Posicao, &w.Estado})
        QCOMPARE((*flags)[2], 0);
    for (const auto *texts : {&w.Linha1, &w.Linha2, &w.Entrada, &w.Mascara})
        QVERIFY((*texts)[2].isEmpty());
}

// With the real timers: the first load reaches the driver about a second after
// the start, and passes come about every 10 ms. Wide margins: the machine is shared.
void TestServico::realTimersDriveTheService()
{
    started->window.BtIniciar_Click(); // stopped: the port is free for this window
    FrmLumicador window;
    // The second window's driver calls arrive in this same recorder, although it belongs to the
    // first window.
    Recorder &recorder = started->recorder;
    QElapsedTimer clock;
    clock.start();
    window.BtIniciar_Click();
    // Drops the calls of the stop and the start, so the Dll_Clear(0) awaited next comes from the
    // first load.
    recorder.take();

    // Looks with calls(), which leaves the log as it is, because the condition is tried again and
    // again.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.calls().contains(QStringLiteral("Dll_Clear(0)")), 5000);
    const qint64 firstLoad = clock.elapsed();
    QVERIFY2(firstLoad >= 900 && firstLoad < 3000, qPrintable(QString::number(firstLoad)));

    recorder.take();
    QTest::qWait(1000);
    const int polls = static_cast<int>(recorder.take().count(QStringLiteral("Dll_Acesso(FE 30 30 4B)")));
    // A pass every 10 ms makes about 100 polls of terminal 0 in the second; 20 allows for a busy
    // machine, 110 for a little overrun.
    QVERIFY2(polls >= 20 && polls <= 110, qPrintable(QString::number(polls)));
    window.BtIniciar_Click();
}

QTEST_MAIN(TestServico)
#include "tst_servico.moc"
