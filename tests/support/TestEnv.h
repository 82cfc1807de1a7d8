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

// A screen test composes the screens as the app does (the screen programs
// link the app's composition; the store and platform ones have no screens).
#ifdef TESSALY_TEST_COMPOSES_SCREENS
#include "TessalyComposition.h"
#define TESSALY_TEST_COMPOSE() TessalyComposition::install()
#else
#define TESSALY_TEST_COMPOSE() ((void)0)
#endif

#define TESSALY_TEST_MAIN(TestObject)                     \
    int main(int argc, char** argv)                       \
    {                                                     \
        TestEnv::prepareProcess();                        \
        QApplication app(argc, argv);                     \
        TestEnv::prepareApp();                            \
        TESSALY_TEST_COMPOSE();                           \
        TestObject tc;                                    \
        QTEST_SET_MAIN_SOURCE_PATH                        \
        return QTest::qExec(&tc, argc, argv);             \
    }
