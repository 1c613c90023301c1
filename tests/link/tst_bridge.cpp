// The driver library hosted by the bridge, driven as the program drives it:
// every start of the service reaches the library, also after its bridge was
// killed, and from the window's own button; a library finds the helpers it
// loads by name beside it, hosted or loaded into the program.

#include "app/frmlumicador.h"
#include "link/ulmexlpt.h"
#include "link/wire/localchannel.h"
#include "link/wire/wire.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

class TestBridge : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyStartReachesTheLibrary();
    void everyStartFromTheWindowServes();
    void helperBesideTheLibraryIsFound_data();
    void helperBesideTheLibraryIsFound();
    void aStartTheBridgeCannotServeIsRefused_data();
    void aStartTheBridgeCannotServeIsRefused();
    void aBridgeThatEndsWhileServingIsReplaced();
    void aBridgeThatCannotBeReplacedIsSaid();
    void aLibraryThatKeepsCrashingIsRetriedWithGrowingPauses();
    void aProgramSquattingOnThePipeIsRefused();

private:
    // The calls recorded, once they are `enough` (waiting up to 10 s).
    QStringList waitForCalls(const std::function<bool(const QStringList &)> &enough);

    // Beside the tests, in a folder the driver's check accepts.
    QTemporaryDir m_work{QCoreApplication::applicationDirPath() + QStringLiteral("/ponte-XXXXXX")};
    QString m_log;
};

QStringList TestBridge::waitForCalls(const std::function<bool(const QStringList &)> &enough)
{
    QStringList calls;
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QTest::qWait(50)) {
        QFile file(m_log);
        calls = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).split(u'\n') : QStringList();
        if (enough(calls))
            break;
    }
    return calls;
}

void TestBridge::init()
{
    QVERIFY(m_work.isValid());
    m_log = QDir(m_work.path()).filePath(QStringLiteral("chamadas-%1-%2.txt")
                                                   .arg(QTest::currentTestFunction(), QTest::currentDataTag()));
    qputenv("RECORDER_LOG", QDir::toNativeSeparators(m_log).toLocal8Bit());
    qputenv("LUMICADOR_PONTE", "sempre");
}

// Each start configures the port and clears the displays; the third comes
// after the bridge was killed.
void TestBridge::everyStartReachesTheLibrary()
{
    UlmexLpt driver;
    QVERIFY2(driver.load(), qPrintable(driver.errorString()));
    QVERIFY(driver.throughBridge());
    for (int start = 1; start <= 4; ++start) {
        if (start == 3) {
            QCOMPARE(QProcess::execute(QStringLiteral("taskkill"),
                                       {QStringLiteral("/F"), QStringLiteral("/IM"), BridgeProcess::programName()}),
                     0);
        }
        driver.configLpt(static_cast<short>(0x300 + start), 500);
        driver.clear(static_cast<unsigned char>(start % 2));
        const QString configured = QStringLiteral("ConfigLpt(%1,500)").arg(0x300 + start);
        const QString cleared = QStringLiteral("Dll_Clear(%1)").arg(start % 2);
        const auto served = [&](const QStringList &calls) {
            const qsizetype at = calls.indexOf(configured);
            return at >= 0 && calls.indexOf(cleared, at) > at;
        };
        const QStringList calls = waitForCalls(served);
        QVERIFY2(served(calls), qPrintable(QStringLiteral("start %1: %2").arg(start).arg(calls.join(u' '))));
    }
}

// "Inicia", "Termina", three times: each start configures the port and the
// idle message reaches terminal 0's display through the bridge.
void TestBridge::everyStartFromTheWindowServes()
{
    FrmLumicador window;
    window.show();
    const QString configured = QStringLiteral("ConfigLpt(888,500)");
    const QString cleared = QStringLiteral("Dll_Clear(0)");
    for (int start = 1; start <= 3; ++start) {
        window.BtIniciar_Click();
        QCOMPARE(window.BtIniciar.text(), QStringLiteral("Termina"));
        const auto served = [&](const QStringList &calls) {
            qsizetype at = -1;
            for (int n = 0; n < start; ++n) {
                at = calls.indexOf(configured, at + 1);
                if (at < 0)
                    return false;
            }
            return calls.indexOf(cleared, at) > at;
        };
        const QStringList calls = waitForCalls(served);
        QVERIFY2(served(calls), qPrintable(QStringLiteral("start %1: %2").arg(start).arg(calls.join(u' '))));
        window.BtIniciar_Click();
        QCOMPARE(window.BtIniciar.text(), QStringLiteral("Inicia"));
    }
}

// A start whose bridge cannot serve is refused with the reason, as any other
// refused start: never "Termina" over terminals nothing reaches.
void TestBridge::aStartTheBridgeCannotServeIsRefused_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("a ConfigLpt that does not return") << "hang" << "não respondeu à configuração da porta";
    QTest::newRow("the bridge's program gone at a restart") << "gone" << "a ponte do driver não pôde ser iniciada";
}

void TestBridge::aStartTheBridgeCannotServeIsRefused()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    const QString bridge = QDir(QCoreApplication::applicationDirPath()).filePath(BridgeProcess::programName());
    const auto restore = qScopeGuard([&bridge] {
        QFile::rename(bridge + QStringLiteral(".fora"), bridge);
        qunsetenv("RECORDER_CONFIG_SLEEP_MS");
    });
    FrmLumicador window;
    window.show();
    if (fault == u"hang") {
        qputenv("RECORDER_CONFIG_SLEEP_MS", "30000");
    } else {
        window.BtIniciar_Click(); // serves
        QCOMPARE(window.BtIniciar.text(), QStringLiteral("Termina"));
        window.BtIniciar_Click();
        QCOMPARE(QProcess::execute(QStringLiteral("taskkill"),
                                   {QStringLiteral("/F"), QStringLiteral("/IM"), BridgeProcess::programName()}),
                 0);
        QVERIFY(QFile::rename(bridge, bridge + QStringLiteral(".fora")));
    }
    window.BtIniciar_Click();
    QCOMPARE(window.BtIniciar.text(), QStringLiteral("Inicia"));
    auto *box = window.findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY2(box->text().contains(said), qPrintable(box->text()));
}

// Killed while the service runs: within a second or two a new bridge has the
// port configured again and terminal 0's display written again, by itself;
// the window says so once, and asks nobody anything.
void TestBridge::aBridgeThatEndsWhileServingIsReplaced()
{
    FrmLumicador window;
    window.show();
    QSignalSpy back(&window, &FrmLumicador::ponteDeVolta);
    window.BtIniciar_Click();
    const QString configured = QStringLiteral("ConfigLpt(888,500)");
    const auto servedTimes = [&](int times) {
        return [&, times](const QStringList &calls) {
            qsizetype at = -1;
            for (int n = 0; n < times; ++n) {
                if ((at = calls.indexOf(configured, at + 1)) < 0)
                    return false;
            }
            return calls.indexOf(QStringLiteral("Dll_Clear(0)"), at) > at;
        };
    };
    QVERIFY(servedTimes(1)(waitForCalls(servedTimes(1))));
    QCOMPARE(QProcess::execute(QStringLiteral("taskkill"),
                               {QStringLiteral("/F"), QStringLiteral("/IM"), BridgeProcess::programName()}),
             0);
    QElapsedTimer clock;
    clock.start();
    const QStringList calls = waitForCalls(servedTimes(2));
    QVERIFY2(servedTimes(2)(calls), qPrintable(calls.join(u' ')));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(back.count(), 1);
    QVERIFY2(window.LblCatalogo.toolTip().startsWith(QStringLiteral("Uma nova ponte do driver atende desde ")),
             qPrintable(window.LblCatalogo.toolTip())); // said in the status line too
    QVERIFY2(back.first().first().toString().startsWith(QStringLiteral("a ponte do driver terminou: ")),
             qPrintable(back.first().first().toString()));
    QVERIFY(!window.findChild<QMessageBox *>());
    QCOMPARE(window.BtIniciar.text(), QStringLiteral("Termina"));
}

// A bridge that cannot be replaced for a while (its program gone): the status
// line says the terminals wait for one, in the warning colour, until one
// serves again.
void TestBridge::aBridgeThatCannotBeReplacedIsSaid()
{
    FrmLumicador window;
    window.show();
    QSignalSpy ended(&window, &FrmLumicador::ponteTerminou);
    QSignalSpy back(&window, &FrmLumicador::ponteDeVolta);
    window.BtIniciar_Click();
    const auto served = [](const QStringList &calls) { return calls.contains(QStringLiteral("Dll_Clear(0)")); };
    QVERIFY(served(waitForCalls(served)));
    const QString program = QCoreApplication::applicationDirPath() + u'/' + BridgeProcess::programName();
    const QString away = program + QStringLiteral(".fora");
    QVERIFY(QFile::rename(program, away));
    const auto putBack = qScopeGuard([&] { QFile::rename(away, program); });
    QCOMPARE(QProcess::execute(QStringLiteral("taskkill"),
                               {QStringLiteral("/F"), QStringLiteral("/IM"), BridgeProcess::programName()}),
             0);
    QTRY_VERIFY(!ended.isEmpty());
    QVERIFY2(window.LblCatalogo.toolTip().startsWith(QStringLiteral("A ponte do driver terminou: ")),
             qPrintable(window.LblCatalogo.toolTip()));
    QCOMPARE(window.LblCatalogo.palette().color(QPalette::WindowText), QColor(0xB0, 0x00, 0x00));
    QVERIFY(QFile::rename(away, program));
    QTRY_VERIFY_WITH_TIMEOUT(!back.isEmpty(), 10000);
    QVERIFY2(window.LblCatalogo.toolTip().startsWith(QStringLiteral("Uma nova ponte do driver atende desde ")),
             qPrintable(window.LblCatalogo.toolTip()));
    QVERIFY(window.LblCatalogo.palette().color(QPalette::WindowText) != QColor(0xB0, 0x00, 0x00));
}

// A library that crashes its bridge at its third frame, every time: the
// bridge is replaced after pauses of 1, 2, 5 s..., never in a tight loop, and
// the window goes on answering.
void TestBridge::aLibraryThatKeepsCrashingIsRetriedWithGrowingPauses()
{
    qputenv("RECORDER_CRASH_AT", "3");
    const auto restore = qScopeGuard([] { qunsetenv("RECORDER_CRASH_AT"); });
    FrmLumicador window;
    window.show();
    QSignalSpy back(&window, &FrmLumicador::ponteDeVolta);
    window.BtIniciar_Click();
    QTest::qWait(9500);
    QFile file(m_log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qsizetype starts = QString::fromLatin1(file.readAll()).count(QStringLiteral("ConfigLpt(888,500)"));
    QVERIFY2(starts >= 3 && starts <= 6, qPrintable(QString::number(starts))); // 0 s, then about 1, 2, 4 and 9 s
    QVERIFY(back.count() >= 2);
    QCOMPARE(back.last().at(1).toInt(), static_cast<int>(back.count())); // the ends in a row, counted
    QCOMPARE(window.BtIniciar.text(), QStringLiteral("Termina"));
}

// Another of this user's programs that comes to the bridge's pipe first (its
// name is on the bridge's command line): the bridge ends before any call
// reaches the library. And a pipe made by a process other than the bridge
// expected is never taken.
void TestBridge::aProgramSquattingOnThePipeIsRefused()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const auto started = [&folder](QProcess &bridge, const QString &pipe, qint64 client) {
        bridge.start(QDir(folder).filePath(BridgeProcess::programName()),
                     {QStringLiteral("--canal"), pipe, QStringLiteral("--driver"),
                      QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("UlmexLpt.dll"))),
                      QStringLiteral("--cliente"), QString::number(client)});
        return bridge.waitForStarted(10000) && bridge.waitForReadyRead(10000) && bridge.readLine().trimmed() == "pronto";
    };
    const QString pipe = QStringLiteral("\\\\.\\pipe\\lumicador-ponte-teste-%1").arg(QCoreApplication::applicationPid());
    QProcess bridge;
    QVERIFY(started(bridge, pipe, 4)); // for a program that is not this one
    LocalChannel squatter;
    QVERIFY(squatter.open(pipe.toStdString(), 2000));
    squatter.send(Wire::encode(Wire::configuration({0x378, 500})));
    QVERIFY(bridge.waitForFinished(10000));
    QCOMPARE(bridge.exitCode(), 1);
    QVERIFY2(QString::fromUtf8(bridge.readAllStandardError()).contains(QStringLiteral("recusado")), "no refusal said");
    QVERIFY(!QFile(m_log).exists() || !waitForCalls([](const QStringList &) { return true; }).join(u' ').contains(
                                           QStringLiteral("ConfigLpt")));

    QProcess other;
    const QString otherPipe = pipe + QStringLiteral("-2");
    QVERIFY(started(other, otherPipe, QCoreApplication::applicationPid()));
    LocalChannel program;
    QVERIFY(!program.open(otherPipe.toStdString(), 2000, QCoreApplication::applicationPid())); // not the bridge expected
    other.kill();
    other.waitForFinished(5000);
}

void TestBridge::helperBesideTheLibraryIsFound_data()
{
    QTest::addColumn<bool>("bridge");
    QTest::newRow("loaded into the program") << false;
    QTest::newRow("hosted by the bridge") << true;
}

// The library and its helper in a folder of their own, apart from the
// program's: the helper is found there when the library asks for it by name.
void TestBridge::helperBesideTheLibraryIsFound()
{
    QFETCH(bool, bridge);
    if (!bridge)
        qunsetenv("LUMICADOR_PONTE");
    const QDir folder(m_work.path());
    const QString library = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("UlmexLpt.dll"));
    const QString name = bridge ? QStringLiteral("ajudante-ponte.dll") : QStringLiteral("ajudante-programa.dll");
    const QString copied = folder.filePath(bridge ? QStringLiteral("ponte/UlmexLpt.dll") : QStringLiteral("UlmexLpt.dll"));
    QVERIFY(QDir().mkpath(QFileInfo(copied).path()));
    QVERIFY(QFile::copy(library, copied));
    QVERIFY(QFile::copy(library, QDir(QFileInfo(copied).path()).filePath(name)));
    qputenv("RECORDER_HELPER", name.toLatin1());

    UlmexLpt driver({copied});
    QVERIFY2(driver.load(), qPrintable(driver.errorString()));
    QCOMPARE(driver.throughBridge(), bridge);
    driver.configLpt(0x378, 500);
    const QStringList calls = waitForCalls([](const QStringList &calls) {
        return std::any_of(calls.cbegin(), calls.cend(),
                           [](const QString &call) { return call.startsWith(QStringLiteral("Ajudante(")); });
    });
    QVERIFY2(calls.contains(QStringLiteral("Ajudante(%1,ok)").arg(name)), qPrintable(calls.join(u' ')));
    qunsetenv("RECORDER_HELPER");
}

QTEST_MAIN(TestBridge)
#include "tst_bridge.moc"
