/*
 * Checks that Gzip unpacks what it packed, and returns a null array for damaged, foreign or
 * oversized input. Each row pairs a packed input with a size bound and the expected bytes, where
 * null means refused and empty is a valid result.
 */
#include "TestEnv.h"

#include "Gzip.h"

class TestGzip : public QObject
{
    Q_OBJECT
private slots:
    void inflate_data();
    void inflate();
    void bombStopsAtTheBound();
};

void TestGzip::inflate_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<qsizetype>("bound");
    QTest::addColumn<QByteArray>("expected"); // null: refused

    const QByteArray text = QByteArray("{\"returnType\":\"SUCCESS\"}").repeated(100);
    const QByteArray packed = Gzip::compress(text);
    QVERIFY(Gzip::isGzip(packed));
    QTest::newRow("whole stream") << packed << Gzip::kMaxInflatedBytes << text;
    // The text is 24 bytes repeated 100 times, so a bound of 2400 passes and 2399 is refused.
    QTest::newRow("exactly the bound") << packed << text.size() << text;
    QTest::newRow("one byte past the bound") << packed << text.size() - 1 << QByteArray();
    QTest::newRow("cut short") << packed.left(packed.size() / 2) << Gzip::kMaxInflatedBytes << QByteArray();
    QTest::newRow("not compressed") << text << Gzip::kMaxInflatedBytes << QByteArray();
    QTest::newRow("empty stream") << Gzip::compress(QByteArray()) << qsizetype(0) << QByteArray("");
}

void TestGzip::inflate()
{
    QFETCH(QByteArray, packed);
    QFETCH(qsizetype, bound);
    QFETCH(QByteArray, expected);
    const QByteArray out = Gzip::inflate(packed, bound);
    // QByteArray treats null and empty as equal, so the comparison below could not tell a refusal
    // from an empty result.
    QCOMPARE(out.isNull(), expected.isNull());
    QCOMPARE(out, expected);
}

void TestGzip::bombStopsAtTheBound()
{
    // About 80 KiB that would unpack to 80 MiB.
    const QByteArray bomb = Gzip::compress(QByteArray(Gzip::kMaxInflatedBytes + 16 * 1024 * 1024, '0'));
    QVERIFY(bomb.size() < 100 * 1024);
    // No bound is passed, so this exercises the default one.
    QVERIFY(Gzip::inflate(bomb).isNull());
}

TESSALY_TEST_MAIN(TestGzip)
#include "tst_gzip.moc"
