#pragma once
#include <QApplication>
#include <QString>
#include <QtTest/QtTest>

// A wait for an event (a reply, a screen) has a ceiling generous enough for
// a small machine busy with a sanitizer build; it ends as soon as the event
// is there, so a passing test takes no longer for it.
#define TESSALY_TEST_WAIT_MS 30000
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, TESSALY_TEST_WAIT_MS)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, TESSALY_TEST_WAIT_MS)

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

// A screen test composes the screens as the app does. Only the programs that
// link the app's composition see its header; the store and platform ones have
// no screens to compose. (A header test rather than a macro, so that every
// test program compiles with the same flags and shares one precompiled header.)
#if __has_include("TessalyComposition.h")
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
