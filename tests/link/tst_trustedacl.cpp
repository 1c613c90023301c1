/*
 * Checks othersWhoMayChange(), which reads the owner and access entries of a security descriptor
 * and returns text naming who else could alter the object, or an empty string for nobody. One
 * table writes whole descriptors as SDDL and varies the strict flag; the other builds a descriptor
 * in memory around a single entry, to cover the entry types, and is always strict. In both, an
 * empty expected name demands an empty answer, while any other name only has to appear in it.
 */
#include "link/trustedpath_win.h"

#include <QTest>

#include <windows.h>
#include <sddl.h>

// Who else may change a file or folder, read off security descriptors written
// as SDDL, as Windows gives them for folders in Program Files, in a user's
// profile, or made open to all.
class TestTrustedAcl : public QObject
{
    Q_OBJECT

private slots:
    void othersWhoMayChange_data();
    void othersWhoMayChange();
    void everyKindOfAllowingEntryCounts_data();
    void everyKindOfAllowingEntryCounts();
};

void TestTrustedAcl::othersWhoMayChange_data()
{
    QTest::addColumn<QString>("sddl");
    // True judges the file or its own folder, false a folder further up, where fewer rights count
    // as a way to change the file.
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("named"); // empty: nobody else

    // The owner, SYSTEM (SY) and Administrators (BA) have full access and Users (BU) only read and
    // run. The CO entry is marked IO, so it applies to what is created inside and not to this
    // folder.
    const QString programFiles = QStringLiteral("O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
                                                "D:(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)"
                                                "(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)(A;OICIIO;GA;;;CO)");
    QTest::newRow("as Program Files: users read and run") << programFiles << true << "";
    QTest::newRow("Everyone may write") << "O:BAD:(A;;FA;;;SY)(A;;FW;;;WD)" << true << "S-1-1-0";
    // On a folder, 0x2 is the right to add files.
    QTest::newRow("Users may add files") << "O:BAD:(A;;FA;;;SY)(A;;0x2;;;BU)" << true << "S-1-5-32-545";
    QTest::newRow("Authenticated Users may modify") << "O:BAD:(A;;0x1301bf;;;AU)" << true << "S-1-5-11";
    QTest::newRow("another user may write") << "O:BAD:(A;;FA;;;S-1-5-21-1-2-3-1001)" << true << "S-1-5-21-1-2-3-1001";
    // The owner is named although the only entry is SYSTEM's: an owner can rewrite the access
    // rules without being granted anything.
    QTest::newRow("another user owns it") << "O:S-1-5-21-1-2-3-1001D:(A;;FA;;;SY)" << true << "S-1-5-21-1-2-3-1001";
    // WD stands here in the rights field, where it means changing the access rules; in the last
    // field, as in the rows for Everyone, it is a SID.
    QTest::newRow("another user may change its rules") << "O:BAD:(A;;WD;;;S-1-5-21-1-2-3-1002)" << true
                                                       << "S-1-5-21-1-2-3-1002";
    QTest::newRow("a rule only for what is created inside") << "O:BAD:(A;OICIIO;FA;;;WD)(A;;FA;;;SY)" << true << "";
    QTest::newRow("no access rules at all: open to everyone") << "O:BA" << true << "todos";
    // 0x4 is the right to add subfolders. It doesn't let anyone replace a folder already there, so
    // it passes when strict is false; the next row has the same entry with strict true and is
    // refused.
    QTest::newRow("a folder further up where users may add folders") << "O:SYD:(A;;FA;;;SY)(A;;0x4;;;AU)" << false << "";
    QTest::newRow("the file's own folder where users may add folders") << "O:SYD:(A;;FA;;;SY)(A;;0x4;;;AU)" << true
                                                                      << "S-1-5-11";
    // Whoever may delete the folder could put another in its place, so this right counts even when
    // strict is false.
    QTest::newRow("a folder further up that users may delete") << "O:SYD:(A;;FA;;;SY)(A;;SD;;;AU)" << false << "S-1-5-11";
}

void TestTrustedAcl::othersWhoMayChange()
{
    QFETCH(QString, sddl);
    QFETCH(bool, strict);
    QFETCH(QString, named);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    QVERIFY(::ConvertStringSecurityDescriptorToSecurityDescriptorW(reinterpret_cast<const wchar_t *>(sddl.utf16()),
                                                                    SDDL_REVISION_1, &descriptor, nullptr));
    // The leading :: reaches the function under test, which the slot of the same name hides here.
    // The descriptor is freed before the comparison, since a failing check returns at once.
    const QString others = ::othersWhoMayChange(descriptor, strict);
    ::LocalFree(descriptor);
    if (named.isEmpty())
        QCOMPARE(others, QString());
    else
        QVERIFY2(others.contains(named), qPrintable(others));
}

// Entries SDDL cannot always spell, written byte by byte: a callback entry
// (its condition after the SID) or an object entry (GUIDs before the SID)
// that gives Everyone full access is as open as a plain one.
void TestTrustedAcl::everyKindOfAllowingEntryCounts_data()
{
    QTest::addColumn<int>("aceType");
    QTest::addColumn<int>("objectFlags");
    QTest::addColumn<QString>("named");
    QTest::newRow("plain") << int(ACCESS_ALLOWED_ACE_TYPE) << 0 << "S-1-1-0";
    QTest::newRow("callback") << int(ACCESS_ALLOWED_CALLBACK_ACE_TYPE) << 0 << "S-1-1-0";
    QTest::newRow("object, no GUID") << int(ACCESS_ALLOWED_OBJECT_ACE_TYPE) << 0 << "S-1-1-0";
    // Two GUIDs put 32 bytes before the SID, which then starts at byte 44 of the entry; with no
    // GUID it starts at 12, and in a plain entry at 8.
    QTest::newRow("object, both GUIDs") << int(ACCESS_ALLOWED_OBJECT_ACE_TYPE)
                                        << int(ACE_OBJECT_TYPE_PRESENT | ACE_INHERITED_OBJECT_TYPE_PRESENT)
                                        << "S-1-1-0";
    QTest::newRow("callback object, one GUID") << int(ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE)
                                               << int(ACE_OBJECT_TYPE_PRESENT) << "S-1-1-0";
    // Full access that is denied gives nobody a right, so no name is expected.
    QTest::newRow("denying") << int(ACCESS_DENIED_ACE_TYPE) << 0 << "";
}

void TestTrustedAcl::everyKindOfAllowingEntryCounts()
{
    QFETCH(int, aceType);
    QFETCH(int, objectFlags);
    QFETCH(QString, named);
    PSID everyone = nullptr;
    PSID administrators = nullptr;
    QVERIFY(::ConvertStringSidToSidW(L"S-1-1-0", &everyone));
    QVERIFY(::ConvertStringSidToSidW(L"S-1-5-32-544", &administrators));
    // The callback object type belongs to both groups: it has the flags and GUIDs before the SID
    // and a condition after it.
    const bool object = aceType == ACCESS_ALLOWED_OBJECT_ACE_TYPE || aceType == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
    const bool callback =
        aceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE || aceType == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;

    // The header is reserved as zeros and filled in at the end, when the entry's length is known.
    QByteArray ace(sizeof(ACE_HEADER), '\0');
    const ACCESS_MASK mask = FILE_ALL_ACCESS;
    ace.append(reinterpret_cast<const char *>(&mask), sizeof mask);
    if (object) {
        const DWORD flags = static_cast<DWORD>(objectFlags);
        ace.append(reinterpret_cast<const char *>(&flags), sizeof flags);
        // The GUIDs stand in this fixed order, and one whose flag is not set takes no room at all.
        for (DWORD bit : {DWORD(ACE_OBJECT_TYPE_PRESENT), DWORD(ACE_INHERITED_OBJECT_TYPE_PRESENT)}) {
            if ((flags & bit) != 0)
                ace.append(QByteArray(sizeof(GUID), '\x5A'));
        }
    }
    ace.append(static_cast<const char *>(everyone), static_cast<qsizetype>(::GetLengthSid(everyone)));
    if (callback)
        ace.append("artx", 4); // the condition's bytes, never read
    // The pointer is taken after the last append, because growing the array may move its bytes.
    auto *header = reinterpret_cast<ACE_HEADER *>(ace.data());
    header->AceType = static_cast<BYTE>(aceType);
    header->AceSize = static_cast<WORD>(ace.size());

    // The list needs room for its own header and the entry: 8 + 20 = 28 bytes for the plain one.
    QByteArray aclBytes(static_cast<qsizetype>(sizeof(ACL) + ace.size()), '\0');
    auto *acl = reinterpret_cast<PACL>(aclBytes.data());
    // Object entries need the DS revision of the list; the same revision serves the other types
    // here.
    QVERIFY(::InitializeAcl(acl, static_cast<DWORD>(aclBytes.size()), ACL_REVISION_DS));
    QVERIFY(::AddAce(acl, ACL_REVISION_DS, MAXDWORD, ace.data(), static_cast<DWORD>(ace.size())));
    SECURITY_DESCRIPTOR descriptor;
    QVERIFY(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    // Administrators own it, so Everyone is the only name the answer could give. The descriptor
    // stores pointers to this SID and to the list, so both must outlive the call below.
    QVERIFY(::SetSecurityDescriptorOwner(&descriptor, administrators, FALSE));
    QVERIFY(::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));

    const QString others = ::othersWhoMayChange(&descriptor, true);
    ::LocalFree(everyone);
    ::LocalFree(administrators);
    if (named.isEmpty())
        QCOMPARE(others, QString());
    else
        QVERIFY2(others.contains(named), qPrintable(others));
}

QTEST_GUILESS_MAIN(TestTrustedAcl)
#include "tst_trustedacl.moc"
