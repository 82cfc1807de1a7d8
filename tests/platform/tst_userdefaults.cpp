#include "TestEnv.h"

#include "UserDefaults.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <memory>
#include <sys/stat.h>

namespace {
// A reader that parses the file as it now is. QSettings keeps one cache per
// file in a process and trusts it while the file's size and millisecond
// stamp are unchanged, which a rewrite by this same process within the same
// millisecond can leave so; a later stamp makes it read the file again.
std::unique_ptr<QSettings> freshReader()
{
    QFile file(UserDefaults::filePath());
    if (file.exists() && file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    return std::make_unique<QSettings>(UserDefaults::filePath(), QSettings::IniFormat);
}
} // namespace

// The settings file is written by the app itself for plain values and by
// QSettings for the rest; either way a fresh QSettings reader must see every
// value as the app wrote it, and values written by another writer in between
// must survive the app's next write.
class TestUserDefaults : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnv::freshHome(); }
    void freshReaderSeesEveryValue_data();
    void freshReaderSeesEveryValue();
    void removedKeysLeaveTheFile();
    void anotherWritersKeysSurvive();
    void fileIsTheOwnersOnly();
    void valuesTheFileHoldsLeaveItAsItIs();
};

void TestUserDefaults::freshReaderSeesEveryValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("read"); // as a fresh reader of the file gives it back

    QTest::newRow("digits") << QVariant(QStringLiteral("8523")) << QVariant(QStringLiteral("8523"));
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
    QTest::newRow("true") << QVariant(true) << QVariant(QStringLiteral("true"));
    QTest::newRow("false") << QVariant(false) << QVariant(QStringLiteral("false"));
    QTest::newRow("integer") << QVariant(-42) << QVariant(QStringLiteral("-42"));
    QTest::newRow("double") << QVariant(1234.5678) << QVariant(QStringLiteral("1234.5678"));
    QTest::newRow("date text") << QVariant(QStringLiteral("2014-06-01 09:30:00")) << QVariant(QStringLiteral("2014-06-01 09:30:00"));
    // Texts that need quotes, escapes or a marker go through QSettings.
    QTest::newRow("Chinese") << QVariant(QStringLiteral("小明")) << QVariant(QStringLiteral("小明"));
    QTest::newRow("comma and equals") << QVariant(QStringLiteral("a,b=c;d")) << QVariant(QStringLiteral("a,b=c;d"));
    QTest::newRow("quote and backslash") << QVariant(QStringLiteral("say \"x\\y\"")) << QVariant(QStringLiteral("say \"x\\y\""));
    QTest::newRow("leading at sign") << QVariant(QStringLiteral("@home")) << QVariant(QStringLiteral("@home"));
    QTest::newRow("outer blanks") << QVariant(QStringLiteral(" padded ")) << QVariant(QStringLiteral(" padded "));
    QTest::newRow("line break") << QVariant(QStringLiteral("a\nb")) << QVariant(QStringLiteral("a\nb"));
    const QVariantMap map{{QStringLiteral("alert"), QStringLiteral("新消息")}, {QStringLiteral("badge"), 3}};
    QTest::newRow("map") << QVariant(map) << QVariant(map);
    QTest::newRow("list") << QVariant(QStringList{"600000", "000001"}) << QVariant(QStringList{"600000", "000001"});
}

void TestUserDefaults::freshReaderSeesEveryValue()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, read);
    // Plain neighbours before and after, so the value is written among others.
    UserDefaults::setBool(QStringLiteral("delta1IsExcuted"), true);
    UserDefaults::setValue(QStringLiteral("probe"), value);
    UserDefaults::setValue(QStringLiteral("zzz"), QStringLiteral("last"));
    QCOMPARE(UserDefaults::value(QStringLiteral("probe")), value);

    const auto readerPtr = freshReader();
    QSettings& reader = *readerPtr;
    QCOMPARE(reader.status(), QSettings::NoError);
    QCOMPARE(reader.value(QStringLiteral("probe")), read);
    QCOMPARE(reader.value(QStringLiteral("delta1IsExcuted")).toString(), QStringLiteral("true"));
    QCOMPARE(reader.value(QStringLiteral("zzz")).toString(), QStringLiteral("last"));
    QCOMPARE(reader.allKeys().size(), 3);
}

void TestUserDefaults::removedKeysLeaveTheFile()
{
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8523"));
    UserDefaults::setValue(QStringLiteral("kNICKNAME"), QStringLiteral("小明"));
    UserDefaults::remove(QStringLiteral("kNICKNAME"));
    UserDefaults::remove(QStringLiteral("kSTOCKCASH"));
    QVERIFY(!UserDefaults::contains(QStringLiteral("kSTOCKCASH")));
    const auto readerPtr = freshReader();
    QSettings& reader = *readerPtr;
    QVERIFY(reader.allKeys().isEmpty());
}

void TestUserDefaults::anotherWritersKeysSurvive()
{
    UserDefaults::setValue(QStringLiteral("mine"), QStringLiteral("1"));
    {
        QSettings other(UserDefaults::filePath(), QSettings::IniFormat);
        other.setValue(QStringLiteral("theirs"), QStringLiteral("2"));
        other.sync();
    }
    UserDefaults::synchronize();
    QCOMPARE(UserDefaults::string(QStringLiteral("theirs")), QStringLiteral("2"));
    {
        QSettings other(UserDefaults::filePath(), QSettings::IniFormat);
        other.setValue(QStringLiteral("later"), QStringLiteral("3"));
        other.sync();
    }
    UserDefaults::setValue(QStringLiteral("mine"), QStringLiteral("4"));
    const auto readerPtr = freshReader();
    QSettings& reader = *readerPtr;
    QCOMPARE(reader.value(QStringLiteral("mine")).toString(), QStringLiteral("4"));
    QCOMPARE(reader.value(QStringLiteral("theirs")).toString(), QStringLiteral("2"));
    QCOMPARE(reader.value(QStringLiteral("later")).toString(), QStringLiteral("3"));
}

void TestUserDefaults::fileIsTheOwnersOnly()
{
    for (const QVariant& v : {QVariant(QStringLiteral("plain")), QVariant(QStringLiteral("小明"))}) {
        UserDefaults::setValue(QStringLiteral("k"), v);
        const QFileDevice::Permissions perms = QFile::permissions(UserDefaults::filePath());
        QVERIFY(perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner));
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    }
    QVERIFY(!QFile::exists(UserDefaults::filePath() + QStringLiteral(".new")));
}

namespace {
// The file's inode: a write replaces the file, so a new inode means written.
qint64 fileInode()
{
    struct stat st;
    return ::stat(QFile::encodeName(UserDefaults::filePath()).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}
} // namespace

void TestUserDefaults::valuesTheFileHoldsLeaveItAsItIs()
{
    UserDefaults::setBool(QStringLiteral("isChatViewActive"), false);
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8523"));
    // Read back as a later launch reads it: texts, not the values set.
    freshReader();
    QCOMPARE(UserDefaults::value(QStringLiteral("isChatViewActive")), QVariant(QStringLiteral("false")));
    const qint64 before = fileInode();
    QVERIFY(before >= 0);

    UserDefaults::remove(QStringLiteral("launchOptions"));
    UserDefaults::setBool(QStringLiteral("isChatViewActive"), false);
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8523"));
    QCOMPARE(fileInode(), before);
    QCOMPARE(UserDefaults::value(QStringLiteral("isChatViewActive")), QVariant(false));

    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8524"));
    QVERIFY(fileInode() != before);
    const auto readerPtr = freshReader();
    QCOMPARE(readerPtr->value(QStringLiteral("kSTOCKCASH")).toString(), QStringLiteral("8524"));
    QCOMPARE(readerPtr->value(QStringLiteral("isChatViewActive")).toString(), QStringLiteral("false"));
}

TESSALY_TEST_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
