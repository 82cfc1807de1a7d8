#include "TestDatabase.h"

#include "Bundle.h"
#include "SqliteFile.h"
#include "TYDataBaseManager.h"
#include "TestEnv.h"

#include <QDir>
#include <QtTest/QtTest>
#include <QFile>

QString TestDatabase::path()
{
    return QDir(TYDataBaseManager::documentRootPath()).filePath(TYDataBaseManager::kDatabaseFileName);
}

QString TestDatabase::installFresh()
{
    // Start-up runs once per program; later calls copy its result, which
    // keeps tables of cases quick (every script statement syncs the disk).
    static QByteArray prepared;
    TestEnv::freshHome();
    Bundle::setResourcePath(QString());
    if (prepared.isEmpty()) {
        TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
        TYDataBaseManager::performDatabaseDelta();
        QFile file(path());
        if (file.open(QIODevice::ReadOnly))
            prepared = file.readAll();
        return path();
    }
    QFile file(path());
    if (file.open(QIODevice::WriteOnly))
        file.write(prepared);
    return path();
}

QString TestDatabase::installEmpty()
{
    TestEnv::freshHome();
    // A real SQLite file without tables: create and drop one.
    SqliteFile::exec(path(), QStringLiteral("create table gone (a); drop table gone"));
    return path();
}

void TestDatabase::addBrokenDatabaseRows()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("no file") << false;
    QTest::newRow("file without tables") << true;
}

void TestDatabase::installBroken(bool fileExists)
{
    if (fileExists)
        installEmpty();
    else
        TestEnv::freshHome();
}
