/*
 * Drives a chat screen through a simulated 320 by 480 window and checks its rows, its input bar
 * and the way both give room to the keyboard. A test builds a Mockup, which presents the screen
 * inside a navigation container and lets a second pass, so that frames are read after the
 * presentation is over. The keyboard is then moved either by a hand-made notification or by a tap
 * on the text field, and the clock is advanced past the animation before the result is compared.
 * First responder state is shared by the whole process, so it is reset before a test starts.
 */
#include "TestEnv.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "FirstResponder.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "PageChecks.h"
#include "ScreenTest.h"
#include "TYConversationViewController.h"
#include "TYNavViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextField.h"

#include <QLineEdit>
#include "Window.h"

namespace {
struct Mockup
{
    ScreenTest st;
    ViewController* root = new ViewController();
    // Clears itself when the screen is deleted, which is how closeDismisses learns that nothing
    // keeps the screen alive.
    QPointer<TYConversationViewController> screen;

    Mockup()
    {
        st.show(root);
        screen = new TYConversationViewController();
        auto* nav = new TYNavViewController(screen);
        root->presentViewController(nav, true);
        st.advance(1);
    }
    // Announces a new keyboard frame without focusing a field. y is the keyboard's top in the
    // window: 264 gives an end frame 480 - 264 = 216 high, and 480 gives an empty one, meaning the
    // keyboard has gone.
    void keyboardTo(double y, double duration = 0.25)
    {
        const QRectF end(0, y, 320, 480 - y);
        NotificationCenter::defaultCenter()->postNotification(
            FirstResponder::kWillChangeFrameNotification, nullptr,
            {{FirstResponder::kFrameBeginKey, QRectF(0, 480, 320, 216)},
             {FirstResponder::kFrameEndKey, end},
             {FirstResponder::kAnimationDurationKey, duration}});
    }
};
} // namespace

class TestConversation : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnv::freshHome();
        FirstResponder::resign(FirstResponder::current());
    }

    void fiftyNumberedRows()
    {
        Mockup m;
        TableView* table = m.screen->msgTableView();
        QCOMPARE(m.screen->title(), QString("客服"));
        QCOMPARE(table->numberOfRowsInSection(0), 50);
        // The page is 416 high, and the bar takes 44 of it: the table ends at 372, where the bar
        // begins.
        QCOMPARE(table->frame(), QRectF(0, 0, 320, 416 - 44));
        QCOMPARE(m.screen->footerView()->frame(), QRectF(0, 372, 320, 44));
        QCOMPARE(m.screen->footerView()->alpha(), 0.5);
        QCOMPARE(m.screen->msgTextField()->frame(), QRectF(10, 7, 200, 30));
        QCOMPARE(m.screen->msgTextField()->placeholder(), QString("Please input your msg"));
        QCOMPARE(m.screen->sendButton()->frame(), QRectF(230, 7, 70, 30));
        QCOMPARE(m.screen->sendButton()->currentTitle(), QString("Send"));
        QStringList texts;
        for (TableViewCell* cell : table->visibleCells())
            texts << cell->textLabel()->text();
        QCOMPARE(texts.first(), QString("1"));
        QCOMPARE(texts.at(4), QString("5"));
        // Rows count from 0, so index 49 is the last of the 50 and shows "50".
        table->scrollToRowAtIndexPath(IndexPath::indexPathForRow(49, 0), TableView::ScrollPositionBottom, false);
        m.st.settle();
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath::indexPathForRow(49, 0))->textLabel()->text(), QString("50"));
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath::indexPathForRow(49, 0))->reuseIdentifier(), QString("msg cell"));
        // Send does nothing.
        QVERIFY(m.st.tap(m.screen->sendButton()));
        QVERIFY(m.screen);
    }

    void containerFollowsTheKeyboard_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("editing");
        QTest::newRow("shown") << 264.0 << true;
        QTest::newRow("taller keyboard") << 230.0 << true;
        QTest::newRow("gone") << 480.0 << false;
    }
    void containerFollowsTheKeyboard()
    {
        QFETCH(double, y);
        QFETCH(bool, editing);
        Mockup m;
        LogCapture log;
        m.keyboardTo(y);
        QVERIFY(!m.screen->isAnimating());
        // The page starts 64 below the window's top, so a keyboard at 264 leaves 264 - 64 = 200
        // for the container, and one at 480 leaves the full 416.
        QVERIFY(log.contains(QString::asprintf("calc height = %f", y - 64)));
        QVERIFY(log.contains(QString::asprintf("keyboard y = %f", y)));
        QVERIFY(log.contains("screenHeight = 480.000000"));
        m.st.advance(0.1);
        // The animation lasts 0.25 s. At 0.1 s the editing flag must still be off; at 0.4 s it
        // must have its final value.
        QVERIFY(!m.screen->isEditing());
        m.st.advance(0.3);
        QCOMPARE(m.screen->containerView()->frame(), QRectF(0, 0, 320, y - 64));
        QCOMPARE(m.screen->isEditing(), editing);
        // The input bar rides on the keyboard.
        QCOMPARE(m.screen->footerView()->frame().bottom(), y - 64);
    }

    void typingRaisesTheBarAndScrollingLowersIt()
    {
        Mockup m;
        // Here the focus raises the keyboard, with no posted notification: 480 - 216 - 64 leaves
        // 200.
        QVERIFY(m.st.tap(m.screen->msgTextField()));
        m.st.advance(0.5);
        QVERIFY(m.screen->msgTextField()->isFirstResponder());
        QCOMPARE(m.screen->containerView()->frame().height(), 480 - 216 - 64.0);
        QVERIFY(m.screen->isEditing());
        // Key events go to the inner Qt editor, and the text is then read back through the field.
        QTest::keyClicks(m.screen->msgTextField()->editor(), QStringLiteral("hello"));
        m.st.settle();
        QCOMPARE(m.screen->msgTextField()->text(), QString("hello"));
        QString why;
        // The bar's pattern and the field's box are drawn; "Send" is a title only.
        QCOMPARE(m.screen->footerView()->backgroundColor().textureImage().height(), 44);
        QVERIFY(!m.screen->msgTextField()->background().isNull());
        QVERIFY2(PageChecks::imagesLoaded(m.screen->navigationItem()->leftBarButtonItem()->customView(), &why), qPrintable(why));
        QVERIFY2(PageChecks::labelsFit(m.screen->view(), &why), qPrintable(why));
        m.st.shot("conversation_keyboard");

        // A scroll of the rows closes the keyboard.
        TableView* table = m.screen->msgTableView();
        // Moving the offset from code stands in for a finger dragging the rows by 40.
        table->setContentOffset(table->contentOffset() - QPointF(0, 40));
        m.st.advance(0.5);
        QVERIFY(!m.screen->msgTextField()->isFirstResponder());
        QCOMPARE(m.screen->containerView()->frame().height(), 416.0);
        QVERIFY(!m.screen->isEditing());
    }

    void closeDismisses()
    {
        Mockup m;
        auto* close = qobject_cast<Button*>(m.screen->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(close);
        QCOMPARE(close->currentTitle(), QString("关闭"));
        QVERIFY(m.st.tap(close));
        m.st.advance(1);
        QVERIFY(!m.root->presentedViewController());
        // Deletion may wait for the event loop, so this polls instead of checking once.
        QTRY_VERIFY(!m.screen);
    }
};

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included at the end.
TESSALY_TEST_MAIN(TestConversation)
#include "tst_conversation.moc"
