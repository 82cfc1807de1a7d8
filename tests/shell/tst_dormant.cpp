/*
 * Checks number formatting, the reading of login and registration replies, and two screens for
 * importing data and sending feedback. The formatters and reply readers are called directly with
 * tables of inputs, where refused input is expected to give a null or empty string or no user. The
 * screens are shown in a navigation controller and checked for their title, back item, callback
 * and the controller that ends up on top.
 */
#include "TestEnv.h"

#include "LogCapture.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "FeedbackViewController.h"
#include "ScreenTest.h"
#include "TYFeedbackViewController.h"
#include "TYImportViewController.h"
#include "TYJsonUtil.h"
#include "TYNumberUtil.h"

#include <cmath>

class TestDormant : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnv::freshHome(); }

    void formatNumber_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("digit");
        QTest::addColumn<QString>("text");
        QTest::newRow("seven figures, 2") << 1234567.891 << 2 << "1,234,567.89";
        // Rounded, not cut off: .891 carries the whole part up to 1,234,568.
        QTest::newRow("no decimals") << 1234567.891 << 0 << "1,234,568";
        QTest::newRow("six decimals") << 0.5 << 6 << "0.500000";
        QTest::newRow("three figures") << 999.0 << 1 << "999.0";
        QTest::newRow("four figures") << 1000.0 << 0 << "1,000";
        QTest::newRow("negative") << -1234.5 << 1 << "-1,234.5";
        // The sign must not count as a digit when grouping, or this would come out as "-,123,456".
        QTest::newRow("negative, six figures") << -123456.0 << 0 << "-123,456";
        // Six decimals are accepted above; 7 and -1 are refused with a null string, as is a value
        // that is not a number.
        QTest::newRow("7 digits") << 1.5 << 7 << QString();
        QTest::newRow("negative digits") << 1.5 << -1 << QString();
        QTest::newRow("not a number") << std::nan("") << 2 << QString();
    }
    void formatNumber()
    {
        QFETCH(double, number);
        QFETCH(int, digit);
        QFETCH(QString, text);
        const QString out = TYNumberUtil::formatNumberToString(number, digit);
        QCOMPARE(out, text);
        // QCOMPARE treats null and empty strings as equal, so the null result needs its own check.
        QCOMPARE(out.isNull(), text.isNull());
    }

    void numberStyles_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("text");
        // Rounding to the nearest would give 1,234.56; this style moves any remainder away from
        // zero, so -2.001 likewise becomes -2.01.
        QTest::newRow("decimal, away from zero") << 1234.561 << int(TYNumberUtil::DecimalStyle) << "1,234.57";
        // The double nearest to 1.1 lies slightly above it, and that tiny excess must not push the
        // result to 1.11.
        QTest::newRow("decimal, exact") << 1.1 << int(TYNumberUtil::DecimalStyle) << "1.1";
        QTest::newRow("decimal, negative") << -2.001 << int(TYNumberUtil::DecimalStyle) << "-2.01";
        QTest::newRow("currency, no symbol") << 1234.5 << int(TYNumberUtil::CurrencyStyle) << "1,234.50";
        // The value is multiplied by 100 first: 12.345 becomes 12.35.
        QTest::newRow("percent") << 0.12345 << int(TYNumberUtil::PercentStyle) << "12.35%";
        QTest::newRow("plain") << 1234.5 << int(TYNumberUtil::NoStyle) << "1234.5";
        QTest::newRow("plain whole") << 100.0 << int(TYNumberUtil::NoStyle) << "100";
    }
    void numberStyles()
    {
        QFETCH(double, number);
        QFETCH(int, style);
        QFETCH(QString, text);
        QCOMPARE(TYNumberUtil::stringFromNumber(number, style), text);
    }

    void replyReaders_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("user");
        QTest::addColumn<QString>("code");
        // On success returnCode is itself JSON packed into a string, so the user is found by
        // parsing twice, and the expected code comes from returnType. On an error the code is
        // returnCode.
        QTest::newRow("success") << "{\"returnType\":\"SUCCESS\",\"returnCode\":\"{\\\"userName\\\":\\\"138\\\",\\\"tessalytoken\\\":\\\"tok-secret-9\\\"}\"}"
                                 << true << "SUCCESS";
        QTest::newRow("error") << "{\"returnType\":\"ERROR\",\"returnCode\":\"USER_NOT_FOUND\"}" << false << "USER_NOT_FOUND";
        // An empty reply reads as "error", while text that is not JSON gives an empty code.
        QTest::newRow("no text") << "" << false << "error";
        QTest::newRow("garbage") << "<html>" << false << QString();
    }
    void replyReaders()
    {
        QFETCH(QString, reply);
        QFETCH(bool, user);
        QFETCH(QString, code);
        LogCapture log;
        const std::optional<TYUserInfo> info = TYJsonUtil::getUserByLogin(reply);
        QCOMPARE(info.has_value(), user);
        if (user) {
            QCOMPARE(info->token(), QString("tok-secret-9"));
            QCOMPARE(info->userName(), QString("138"));
            // The log says that a token came without showing it; the loop below checks that its
            // value appears in no line.
            QVERIFY(log.contains("token=(received)"));
        }
        QCOMPARE(TYJsonUtil::getReturnCodeByRegister(reply), code);
        QCOMPARE(TYJsonUtil::getResultByRequestCode(reply), code);
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains("tok-secret-9"), qPrintable(line));
    }

    void dormantScreens()
    {
        ScreenTest st;
        auto* import = new TYImportViewController();
        auto* nav = new NavigationController(import);
        st.show(nav);
        QCOMPARE(import->title(), QString("导入数据"));
        QVERIFY(import->navigationItem()->leftBarButtonItem());
        // Read right after the call, so showRevealController has to run the block before it
        // returns.
        bool revealed = false;
        import->setRevealBlock([&] { revealed = true; });
        import->showRevealController();
        QVERIFY(revealed);

        nav->pushViewController(new TYFeedbackViewController(), false);
        st.advance(1);
        // The cast gives null for any other type, so this checks what is on top a second after the
        // push.
        QVERIFY(qobject_cast<FeedbackViewController*>(nav->topViewController()));
    }
};

TESSALY_TEST_MAIN(TestDormant)
#include "tst_dormant.moc"
