/*
 * Builds small library images in memory, writes them to a temporary folder and checks which
 * machine peMachineOf() reads from each, NotPe standing for files without a usable header. Another
 * test gives UlmexLpt an image of the other width and expects a refusal that names both widths.
 * Both tests get their bytes from image() and their file from write().
 */
#include "link/driverplaces.h"
#include "link/peimage.h"
#include "link/ulmexlpt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// A Windows library's width read off its PE header, and said when a library
// of the other width is found where the driver is looked for.
class TestPeImage : public QObject
{
    Q_OBJECT

private slots:
    void machineFromTheHeader_data();
    void machineFromTheHeader();
    void libraryOfTheOtherWidthIsNamedAsSuch();

private:
    static QByteArray image(quint16 machine, quint32 headerAt = 0x80, QByteArray signature = QByteArray("PE\0\0", 4));
    static QString write(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes);
};

// Makes 512 bytes: "MZ" at the start, the header's offset at 0x3C, and at that offset the four
// signature bytes followed by the two-byte machine code.
QByteArray TestPeImage::image(quint16 machine, quint32 headerAt, QByteArray signature)
{
    QByteArray bytes(0x200, '\0');
    bytes.replace(0, 2, "MZ");
    qToLittleEndian(headerAt, bytes.data() + 0x3C);
    // Six bytes are needed at headerAt. With 0x10000 they don't fit, so only the offset is written
    // and it points past the end.
    if (headerAt + 6 <= static_cast<quint32>(bytes.size())) {
        bytes.replace(headerAt, 4, signature);
        qToLittleEndian(machine, bytes.data() + headerAt + 4);
    }
    return bytes;
}

QString TestPeImage::write(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

void TestPeImage::machineFromTheHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PeMachine>("machine");
    QTest::newRow("32-bit") << image(0x014C) << PeMachine::I386;
    QTest::newRow("64-bit") << image(0x8664) << PeMachine::Amd64;
    // A valid header for a machine that is neither of the two is Other, not NotPe.
    QTest::newRow("ARM64") << image(0xAA64) << PeMachine::Other;
    QTest::newRow("header further in") << image(0x014C, 0x100) << PeMachine::I386;
    // The literal is split because "E" is a hex digit and would otherwise be read as part of \x7F.
    QTest::newRow("no MZ") << QByteArray("\x7F" "ELF", 4) + QByteArray(0x200, '\0') << PeMachine::NotPe;
    QTest::newRow("header past the end") << image(0x014C, 0x10000) << PeMachine::NotPe;
    // This literal becomes a QByteArray that ends at its first zero, so two bytes replace four;
    // the zeros after them still complete the wrong signature.
    QTest::newRow("no PE signature") << image(0x014C, 0x80, "NE\0\0") << PeMachine::NotPe;
    QTest::newRow("cut short") << QByteArray("MZ") << PeMachine::NotPe;
}

void TestPeImage::machineFromTheHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PeMachine, machine);
    QTemporaryDir folder;
    QCOMPARE(peMachineOf(write(folder, QStringLiteral("biblioteca"), bytes)), machine);
}

void TestPeImage::libraryOfTheOtherWidthIsNamedAsSuch()
{
    QTemporaryDir folder;
    // Leaves the folder to its owner alone, so that the refusal is about the width and not about
    // who may write there.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const PeMachine other = ownPeMachine() == PeMachine::Amd64 ? PeMachine::I386 : PeMachine::Amd64;
    // Where the bridge hosts the other width, loading is not refused for it, so there is no
    // message to check.
    if (hostedByBridge(other))
        QSKIP("here such a library goes to the driver bridge (tested by i386_driver_through_bridge)");
    const QString path = write(folder, QStringLiteral("UlmexLpt-largura"), image(other == PeMachine::I386 ? 0x014C : 0x8664));
    UlmexLpt driver({path});
    QVERIFY(!driver.load());
    QVERIFY2(driver.errorString().contains(QStringLiteral("a biblioteca é de %1, e este programa é de %2")
                                               .arg(describePeMachine(other), describePeMachine(ownPeMachine()))),
             qPrintable(driver.errorString()));
}

QTEST_GUILESS_MAIN(TestPeImage)
#include "tst_peimage.moc"
