/*
 * Runs TYDatabase against a real SQLite file to check updates with bound values, the text kept for
 * a failed statement, column reads by name and by index, and texts read through a pool. The tests
 * start from makeDatabase, which hands over only a path, and then open their own TYDatabase on it.
 * Rows are often seeded or read back through SqliteFile instead of the TYDatabase object, so a
 * mistake in the class cannot hide itself. The table's unique v and primary key id are what the
 * failure cases collide with.
 */
#include "TestEnv.h"

#include "SqliteFile.h"
#include "TYDatabase.h"

#include <QDir>

// Update statements stay prepared on their connection between calls.
class TestDatabaseStatements : public QObject
{
    Q_OBJECT
private slots:
    void keptStatementTakesNewValuesEachTime();
    void keptStatementSurvivesFailureAndSchemaChange();
    void failedStatementShowsItsValues_data();
    void failedStatementShowsItsValues();
    void expandedStatementDoesNotRun();
    void columnsAreFoundByNameInAnyOrder_data();
    void columnsAreFoundByNameInAnyOrder();
    void pooledTextsReadAsPlainOnes();
    void readsByIndexOutsideTheColumnsReadAsNull();
};

// The create has no "if not exists", so the path must not already hold a table t; that is why
// freshHome comes first. Tests depend on this exact shape: id and v each refuse duplicates, while
// n takes repeated or missing values.
static QString makeDatabase()
{
    TestEnv::freshHome();
    const QString path = QDir(TestEnv::homePath()).filePath("t.sqlite");
    SqliteFile::exec(path, "create table t (id integer primary key, v text unique, n real)");
    return path;
}

// One sql string serves all the calls, so a statement kept by its text is reused and must have all
// three values replaced. If 'a' were left over from the first row, the second insert would already
// fail on the unique v.
void TestDatabaseStatements::keptStatementTakesNewValuesEachTime()
{
    const QString path = makeDatabase();
    TYDatabase db(path);
    QVERIFY(db.open());
    const QString sql = "insert into t (id, v, n) values (?, ?, ?)";
    QVERIFY(db.executeUpdate(sql, {1, QStringLiteral("a"), 1.5}));
    QVERIFY(db.executeUpdate(sql, {2, QString(), 2.5})); // a null text binds NULL, not the last value
    QVERIFY(db.executeUpdate(sql, {3, QStringLiteral("c")}) == false); // wrong count refused
    // Uses id 3 again: had the refused call above inserted anything, this one would break the
    // primary key. The invalid QVariant is expected back as NULL in n.
    QVERIFY(db.executeUpdate(sql, {3, QStringLiteral("c"), QVariant()}));
    db.close();
    QCOMPARE(SqliteFile::rows(path, "select id, v, n from t order by id"),
             QList<QVariantList>({{1, "a", 1.5}, {2, QVariant(), 2.5}, {3, "c", QVariant()}}));
}

// Runs the same insert after a constraint failure, after a change to the table, and after the
// connection was closed and reopened, since each of these could leave a kept statement unusable.
void TestDatabaseStatements::keptStatementSurvivesFailureAndSchemaChange()
{
    const QString path = makeDatabase();
    TYDatabase db(path);
    QVERIFY(db.open());
    const QString sql = "insert into t (v) values (?)";
    QVERIFY(db.executeUpdate(sql, {QStringLiteral("x")}));
    QVERIFY(!db.executeUpdate(sql, {QStringLiteral("x")})); // unique constraint
    QVERIFY(db.lastErrorMessage().contains("UNIQUE"));
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
    // passes only if the failed run was reset or its statement dropped.
    QVERIFY(db.executeUpdate(sql, {QStringLiteral("y")}));
    QVERIFY(db.executeUpdate("alter table t add column extra text"));
    // The statement was first prepared when t had three columns; it now has four. The insert names
    // only v, so it stays valid and extra is left NULL.
    QVERIFY(db.executeUpdate(sql, {QStringLiteral("z")}));
    db.close();
    // x, y and z make three; the second x was refused and adds no row.
    QCOMPARE(SqliteFile::scalar(path, "select count(*) from t").toInt(), 3);
    // A closed connection can be opened again and keeps preparing afresh.
    QVERIFY(db.open());
    // Statements belong to the connection they were prepared on, so none from before the close can
    // serve here. The fourth row proves that the same text was prepared again.
    QVERIFY(db.executeUpdate(sql, {QStringLiteral("w")}));
    db.close();
    QCOMPARE(SqliteFile::scalar(path, "select count(*) from t").toInt(), 4);
}

// The expected text takes one of two forms. If the statement was prepared and its values bound,
// they stand in place of the question marks; otherwise the SQL stays as written and the values
// follow in square brackets. Both forms put texts in single quotes with inner quotes doubled, and
// leave numbers bare.
void TestDatabaseStatements::failedStatementShowsItsValues_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("logged");
    // Row 1 holds v 'taken', so inserting it again breaks the unique key.
    QTest::newRow("values written in, quote doubled")
        << "insert into t (id, v, n) values (?, ?, ?)" << QVariantList{2, QStringLiteral("taken"), 2.5}
        << "insert into t (id, v, n) values (2, 'taken', 2.5)";
    // The clash here is on id 1, not on v. An invalid QVariant is written as NULL without quotes.
    QTest::newRow("null and text with a quote")
        << "insert into t (id, v, n) values (?, ?, ?)" << QVariantList{1, QStringLiteral("O'Neil"), QVariant()}
        << "insert into t (id, v, n) values (1, 'O''Neil', NULL)";
    QTest::newRow("statement that cannot be prepared")
        << "insert into nowhere (v, n) values (?, ?)" << QVariantList{QStringLiteral("it's"), 7}
        << "insert into nowhere (v, n) values (?, ?) ['it''s', 7]";
    // The SQL itself is valid, but two values cannot fill one placeholder, so the bracket form is
    // expected here too.
    QTest::newRow("wrong number of values")
        << "insert into t (v) values (?)" << QVariantList{QStringLiteral("a"), QStringLiteral("b")}
        << "insert into t (v) values (?) ['a', 'b']";
}

void TestDatabaseStatements::failedStatementShowsItsValues()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, args);
    QFETCH(QString, logged);
    const QString path = makeDatabase();
    SqliteFile::exec(path, "insert into t (id, v) values (1, 'taken')");
    TYDatabase db(path);
    QVERIFY(db.open());
    QVERIFY(!db.executeUpdate(sql, args));
    QCOMPARE(db.lastFailedStatement(), logged);
    // The next success leaves the failure as it was; the next failure replaces it.
    QVERIFY(db.executeUpdate("insert into t (id, v) values (?, ?)", {9, QStringLiteral("free")}));
    QCOMPARE(db.lastFailedStatement(), logged);
    // Id 9 was taken by the successful insert just before, so this fails on the primary key and
    // its text must replace the earlier one.
    QVERIFY(!db.executeUpdate("insert into t (id) values (?)", {9}));
    QCOMPARE(db.lastFailedStatement(), QStringLiteral("insert into t (id) values (9)"));
}

void TestDatabaseStatements::expandedStatementDoesNotRun()
{
    const QString path = makeDatabase();
    TYDatabase db(path);
    QVERIFY(db.open());
    const QString sql = "insert into t (id, v) values (?, ?)";
    const QString hostile = QStringLiteral("x'); drop table t; --");
    // The quote after x is doubled, so the literal runs on to the last quote and the drop remains
    // part of the text.
    QCOMPARE(db.expandedStatement(sql, {4, hostile}), QStringLiteral("insert into t (id, v) values (4, 'x''); drop table t; --')"));
    // Zero rows shows that expanding inserted nothing, and that the count works at all shows t
    // still exists.
    QCOMPARE(SqliteFile::scalar(path, "select count(*) from t").toInt(), 0);
    // What runs is the bound statement: the text is stored as it was given.
    QVERIFY(db.executeUpdate(sql, {4, hostile}));
    db.close();
    QCOMPARE(SqliteFile::rows(path, "select id, v from t"), QList<QVariantList>({{4, hostile}}));
}

// Each inner list belongs to one result row, and there must be exactly three, because the test
// expects the query to be used up after the last list.
void TestDatabaseStatements::columnsAreFoundByNameInAnyOrder_data()
{
    // Names a reader asks for on each row, in that order; "*" asks with a
    // name made afresh, at an address the result set has never seen.
    QTest::addColumn<QList<QStringList>>("askedPerRow");
    QTest::newRow("same order every row") << QList<QStringList>{{"id", "v", "n"}, {"id", "v", "n"}, {"id", "v", "n"}};
    QTest::newRow("order turned between rows") << QList<QStringList>{{"id", "v", "n"}, {"n", "v", "id"}, {"v", "id", "n"}};
    QTest::newRow("a name asked twice, an absent one between")
        << QList<QStringList>{{"v", "v", "absent", "n", "id"}, {"absent", "n", "v", "v", "id"}, {"id", "absent", "v"}};
    QTest::newRow("fresh texts and other case") << QList<QStringList>{{"*id", "*V", "n"}, {"n", "*v", "*ID"}, {"*N", "id", "v"}};
}

void TestDatabaseStatements::columnsAreFoundByNameInAnyOrder()
{
    QFETCH(QList<QStringList>, askedPerRow);
    const QString path = makeDatabase();
    SqliteFile::exec(path, "insert into t (id, v, n) values (1, 'one', 1.5), (2, 'two', 2.5), (3, 'three', 3.5)");
    TYDatabase db(path);
    QVERIFY(db.open());
    // The columns are n 0, id 1 and v 2, so a lookup that trusted the order of asking would give
    // the wrong column for id, v, n.
    auto rs = db.executeQuery("select n, id, v from t order by id", {});
    QVERIFY(rs);
    // Kept names live as long as the result set, as a reader's literals do.
    QList<QString> literals;
    // Repeated names are appended as well, but std::find below returns the first equal one, so a
    // plain name is asked with the same character buffer on each row.
    for (const QStringList& names : askedPerRow)
        for (const QString& name : names)
            if (!name.startsWith(QLatin1Char('*')))
                literals << name;
    const QStringList texts = {"one", "two", "three"};
    for (int row = 0; row < askedPerRow.size(); ++row) {
        QVERIFY(rs->next());
        for (const QString& asked : askedPerRow[row]) {
            // For "*id" this copies two characters into a new buffer. The temporary from mid(1)
            // lives until the end of the full expression, so the pointer is still valid while the
            // copy is made.
            const QString name = asked.startsWith(QLatin1Char('*')) ? QString(asked.mid(1).data(), asked.size() - 1)
                                                                     : *std::find(literals.cbegin(), literals.cend(), asked);
            // Lower case picks the expected value only; the lookup gets the name as asked, such as
            // "ID". Values follow from the row: row 2 holds id 3, 'three' and 2 + 1.5 = 3.5.
            const QString lower = name.toLower();
            if (lower == "id")
                QCOMPARE(rs->longForColumn(name), row + 1);
            else if (lower == "v")
                QCOMPARE(rs->stringForColumn(name), texts[row]);
            else if (lower == "n")
                QCOMPARE(rs->doubleForColumn(name), row + 1.5);
            else {
                QVERIFY(!rs->hasColumn(name));
                QCOMPARE(rs->stringForColumn(name), QString());
            }
        }
    }
    QVERIFY(!rs->next());
}

// Steps two result sets of the same query side by side, one read plainly and one through the pool,
// and takes the plain text as the expected one.
void TestDatabaseStatements::pooledTextsReadAsPlainOnes()
{
    const QString path = makeDatabase();
    // Absent, empty and "(null)" texts, repeated texts, then more distinct
    // texts than the pool keeps, then the repeated ones again.
    QString values = "(1, NULL), (2, ''), (3, '(null)'), (4, 'BUY'), (5, NULL), (6, ''), (7, '(null)'), (8, 'BUY'), "
                     "(9, '卖出'), (10, '卖出')";
    // Ids run from 100 to kCapacity + 149 and must stay below the 9000 used next, so this data
    // fits a capacity of up to 8850.
    for (int i = 0; i < TYTextPool::kCapacity + 50; ++i)
        values += QStringLiteral(", (%1, 'text %1')").arg(100 + i);
    values += ", (9000, 'BUY'), (9001, ''), (9002, 'text 100'), (9003, 'late text'), (9004, 'late text')";
    SqliteFile::exec(path, "create table p (id integer primary key, v text)");
    SqliteFile::exec(path, "insert into p (id, v) values " + values);
    TYDatabase db(path);
    QVERIFY(db.open());
    auto plain = db.executeQuery("select v from p order by id", {});
    auto pooled = db.executeQuery("select v from p order by id", {});
    QVERIFY(plain && pooled);
    TYTextPool pool;
    // The key shares its buffer with the string that was read, which keeps that buffer alive, so a
    // later string cannot get the same address by chance.
    QHash<QString, const QChar*> firstData;
    int rows = 0;
    while (plain->next()) {
        QVERIFY(pooled->next());
        const QString expected = plain->stringForColumn("v");
        const QString read = pooled->stringForColumn("v", pool);
        QCOMPARE(read, expected);
        // QCOMPARE treats a null and an empty QString as equal, so the difference between NULL and
        // '' needs its own check.
        QCOMPARE(read.isNull(), expected.isNull());
        // Repeated texts the pool took are one string.
        if (!read.isEmpty() && read.startsWith(QLatin1String("text")) == false && read != QLatin1String("late text")) {
            // Compares buffer addresses, not contents. 'BUY' is first seen at id 4, then checked
            // at id 8 and again at id 9000, after the many distinct texts have passed through.
            // Texts that may arrive when the pool is full are left out above.
            if (firstData.contains(read))
                QCOMPARE(read.constData(), firstData.value(read));
            else
                firstData.insert(read, read.constData());
        }
        ++rows;
    }
    QVERIFY(!pooled->next());
    // Ten rows at the start, kCapacity + 50 generated ones and five at the end; a loop that
    // stopped early would otherwise go unnoticed.
    QCOMPARE(rows, 10 + TYTextPool::kCapacity + 50 + 5);
}

void TestDatabaseStatements::readsByIndexOutsideTheColumnsReadAsNull()
{
    const QString path = makeDatabase();
    SqliteFile::exec(path, "insert into t (id, v, n) values (7, 'seven', 7.5)");
    TYDatabase db(path);
    QVERIFY(db.open());
    auto rs = db.executeQuery("select n, id, v from t", {});
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->columnIndex("v"), 2);
    QCOMPARE(rs->stringAt(2), QString("seven"));
    QCOMPARE(rs->longAt(1), 7);
    QCOMPARE(rs->doubleAt(0), 7.5);
    TYTextPool pool;
    // An absent name's index and one past the last column; after close, a
    // column the query has as well.
    for (const bool closed : {false, true}) {
        // The open pass has to come first, as the result set stays closed afterwards. Column 2
        // holds 'seven' while open, so it joins the list only in the closed pass.
        if (closed)
            rs->close();
        for (const int column : closed ? QList<int>{-1, 2, 3} : QList<int>{-1, 3}) {
            QVERIFY(rs->stringAt(column).isNull());
            QVERIFY(rs->stringAt(column, pool).isNull());
            QCOMPARE(rs->longAt(column), 0);
            QCOMPARE(rs->doubleAt(column), 0.0);
            QVERIFY(!rs->boolAt(column));
        }
    }
}

// The Q_OBJECT class is defined in a source file, so its moc output has to be included here, after
// the class.
TESSALY_TEST_MAIN(TestDatabaseStatements)
#include "tst_database_statements.moc"
