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
};

static QString makeDatabase()
{
    TestEnv::freshHome();
    const QString path = QDir(TestEnv::homePath()).filePath("t.sqlite");
    SqliteFile::exec(path, "create table t (id integer primary key, v text unique, n real)");
    return path;
}

void TestDatabaseStatements::keptStatementTakesNewValuesEachTime()
{
    const QString path = makeDatabase();
    TYDatabase db(path);
    QVERIFY(db.open());
    const QString sql = "insert into t (id, v, n) values (?, ?, ?)";
    QVERIFY(db.executeUpdate(sql, {1, QStringLiteral("a"), 1.5}));
    QVERIFY(db.executeUpdate(sql, {2, QString(), 2.5})); // a null text binds NULL, not the last value
    QVERIFY(db.executeUpdate(sql, {3, QStringLiteral("c")}) == false); // wrong count refused
    QVERIFY(db.executeUpdate(sql, {3, QStringLiteral("c"), QVariant()}));
    db.close();
    QCOMPARE(SqliteFile::rows(path, "select id, v, n from t order by id"),
             QList<QVariantList>({{1, "a", 1.5}, {2, QVariant(), 2.5}, {3, "c", QVariant()}}));
}

void TestDatabaseStatements::keptStatementSurvivesFailureAndSchemaChange()
{
    const QString path = makeDatabase();
    TYDatabase db(path);
    QVERIFY(db.open());
    const QString sql = "insert into t (v) values (?)";
    QVERIFY(db.executeUpdate(sql, {QStringLiteral("x")}));
    QVERIFY(!db.executeUpdate(sql, {QStringLiteral("x")})); // unique constraint
    QVERIFY(db.lastErrorMessage().contains("UNIQUE"));
    QVERIFY(db.executeUpdate(sql, {QStringLiteral("y")}));
    QVERIFY(db.executeUpdate("alter table t add column extra text"));
    QVERIFY(db.executeUpdate(sql, {QStringLiteral("z")}));
    db.close();
    QCOMPARE(SqliteFile::scalar(path, "select count(*) from t").toInt(), 3);
    // A closed connection can be opened again and keeps preparing afresh.
    QVERIFY(db.open());
    QVERIFY(db.executeUpdate(sql, {QStringLiteral("w")}));
    db.close();
    QCOMPARE(SqliteFile::scalar(path, "select count(*) from t").toInt(), 4);
}

TESSALY_TEST_MAIN(TestDatabaseStatements)
#include "tst_database_statements.moc"
