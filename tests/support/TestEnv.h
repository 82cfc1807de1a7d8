#pragma once
#include <QApplication>
#include <QString>
#include <QtTest/QtTest>

// Gives each test program a fresh temporary HOME and XDG folders (so user
// defaults and the documents folder start empty), the Asia/Shanghai time
// zone and the offscreen platform.
class TestEnv
{
public:
    // Before the QApplication exists.
    static void prepareProcess();
    // After it exists: names, fonts.
    static void prepareApp();
    static QString homePath();
    // A new empty HOME/XDG set for the rest of the run (between test functions).
    static void freshHome();
    // What the app's reachability watcher last said: online or not.
    static void setOnline(bool online);
};

#define TESSALY_TEST_MAIN(TestObject)                     \
    int main(int argc, char** argv)                       \
    {                                                     \
        TestEnv::prepareProcess();                        \
        QApplication app(argc, argv);                     \
        TestEnv::prepareApp();                            \
        TestObject tc;                                    \
        QTEST_SET_MAIN_SOURCE_PATH                        \
        return QTest::qExec(&tc, argc, argv);             \
    }
