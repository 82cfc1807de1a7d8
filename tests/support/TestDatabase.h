#pragma once
#include <QString>

// The app's database as a fresh installation has it after start-up: the
// shipped file copied into a new documents folder and every schema script
// applied. Each call starts from a new HOME, so user defaults are empty too.
class TestDatabase
{
public:
    // Path of the documents folder's database file.
    static QString installFresh();
    static QString path();
    // A documents folder whose database file holds no tables at all.
    static QString installEmpty();

    // The two broken stores every table service must survive, as `_data`
    // rows with a bool column "fileExists": no file at all, and a file
    // without tables. installBroken() sets up the row's case.
    static void addBrokenDatabaseRows();
    static void installBroken(bool fileExists);
};
