#include "TestEnv.h"

#include "UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <memory>
#include <cstdio>
#include <sys/stat.h>

namespace {
// A reader that parses the file as it now is. QSettings keeps one parsed copy
// per file in a process and trusts it while the file's size and millisecond
// time look the same, which two writes within a millisecond leave so; a copy
// of the file's bytes under a name this process has never opened is read.
class FreshReader
{
public:
    FreshReader()
    {
        static int copies = 0;
        m_path = QDir(TestEnv::homePath()).filePath(QStringLiteral("reader-%1.ini").arg(++copies));
        QFile::remove(m_path);
        QVERIFY(QFile::copy(UserDefaults::filePath(), m_path));
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    }
    ~FreshReader()
    {
        m_settings.reset();
        QFile::remove(m_path);
    }
    QSettings* operator->() const { return m_settings.get(); }
    QSettings& operator*() const { return *m_settings; }

private:
    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};

// Replaces the file's bytes as another process would, with a stamp the store
// may have seen before: in place (the same inode) or by a rename, and with
// the given modification time.
void writeAsAnotherProcess(const QByteArray& text, bool inPlace, const QDateTime& modified)
{
    const QString path = UserDefaults::filePath();
    const QString target = inPlace ? path : path + QStringLiteral(".other");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
        file.flush();
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    if (!inPlace)
        QVERIFY(::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0);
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
    void anotherWritersChangeIsReadWhateverItsStamp_data();
    void anotherWritersChangeIsReadWhateverItsStamp();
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

    const FreshReader fresh;
    QSettings& reader = *fresh;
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
    const FreshReader fresh;
    QSettings& reader = *fresh;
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
    const FreshReader fresh;
    QSettings& reader = *fresh;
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
QByteArray fileText()
{
    QFile file(UserDefaults::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    // Another writer adds a key: the store reads the file again, as a later
    // launch reads it: texts, not the values set.
    writeAsAnotherProcess(fileText() + "theirs=1\n", false, QDateTime::currentDateTime());
    UserDefaults::synchronize();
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
    const FreshReader fresh;
    QCOMPARE(fresh->value(QStringLiteral("kSTOCKCASH")).toString(), QStringLiteral("8524"));
    QCOMPARE(fresh->value(QStringLiteral("isChatViewActive")).toString(), QStringLiteral("false"));
}

void TestUserDefaults::anotherWritersChangeIsReadWhateverItsStamp_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("rewritten in place: same inode, size and time") << true;
    QTest::newRow("replaced: same size and time") << false;
}

// Two runs of the app share the file. A change of the other run's must be
// read before this one writes, or this one's next write puts the old value
// back; the file's stamp can read the same after such a change.
void TestUserDefaults::anotherWritersChangeIsReadWhateverItsStamp()
{
    QFETCH(bool, inPlace);
    const QDateTime stamp = QDateTime::currentDateTime().addSecs(-60);
    writeAsAnotherProcess("[General]\ntheirs=aaaa\n", inPlace, stamp);
    QCOMPARE(UserDefaults::string(QStringLiteral("theirs")), QStringLiteral("aaaa"));

    writeAsAnotherProcess("[General]\ntheirs=bbbb\n", inPlace, stamp);
    UserDefaults::setValue(QStringLiteral("mine"), QStringLiteral("1"));
    QCOMPARE(UserDefaults::string(QStringLiteral("theirs")), QStringLiteral("bbbb"));
    const FreshReader fresh;
    QCOMPARE(fresh->value(QStringLiteral("theirs")).toString(), QStringLiteral("bbbb"));
    QCOMPARE(fresh->value(QStringLiteral("mine")).toString(), QStringLiteral("1"));

    // Values only QSettings writes (quotes, escapes, types) are read from the
    // file's bytes too.
    writeAsAnotherProcess("[General]\nname=\"\\x5c0f\"\nmine=1\ntheirs=cccc\n", inPlace, stamp);
    UserDefaults::synchronize();
    QCOMPARE(UserDefaults::string(QStringLiteral("name")), QStringLiteral("小"));
    QCOMPARE(UserDefaults::string(QStringLiteral("theirs")), QStringLiteral("cccc"));
    writeAsAnotherProcess("[General]\nname=\"\\x5c0f\"\nmine=1\ntheirs=dddd\n", inPlace, stamp);
    UserDefaults::setValue(QStringLiteral("mine"), QStringLiteral("2"));
    QCOMPARE(UserDefaults::string(QStringLiteral("theirs")), QStringLiteral("dddd"));
    const FreshReader after;
    QCOMPARE(after->value(QStringLiteral("theirs")).toString(), QStringLiteral("dddd"));
    QCOMPARE(after->value(QStringLiteral("name")).toString(), QStringLiteral("小"));
    QCOMPARE(after->value(QStringLiteral("mine")).toString(), QStringLiteral("2"));
}

TESSALY_TEST_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
