#include "TradeFormRig.h"

#include "Clock.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TestEnv.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include <QJsonDocument>
#include <QtTest/QtTest>

const QString TradeFormRig::kToken = QStringLiteral("tok-form-5150");

TradeFormRig::TradeFormRig(ViewController* openerScreen)
{
    QVERIFY(server.start());
    server.useAsMakerServer();
    TYConfiguration::setToken(kToken);
    TestEnv::setOnline(true);
    opener = openerScreen ? openerScreen : new ViewController();
    nav = new NavigationController(opener);
    st.show(nav);
    st.advance(0.5);
}

void TradeFormRig::push(ViewController* form)
{
    nav->pushViewController(form, true);
    st.advance(0.5);
    st.settle();
}

void TradeFormRig::fill(TableView* table, View* control, const QString& text)
{
    QVERIFY(control);
    if (!control->isShownOnScreen() || control->convertToWindow(control->bounds().bottomLeft()).y() > 480) {
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            const IndexPath ip = IndexPath::indexPathForRow(row, 0);
            table->scrollToRowAtIndexPath(ip, TableView::ScrollPositionMiddle, false);
            st.settle();
            if (control->isShownOnScreen() && control->convertToWindow(control->bounds().bottomLeft()).y() <= 480)
                break;
        }
    }
    QVERIFY2(st.tap(control), "the control is not on screen");
    st.type(text);
}

bool TradeFormRig::tapRow(TableView* table, int row)
{
    const IndexPath ip = IndexPath::indexPathForRow(row, 0);
    table->scrollToRowAtIndexPath(ip, TableView::ScrollPositionNone, false);
    st.settle();
    const QRectF r = table->rectForRowAtIndexPath(ip);
    if (r.isEmpty())
        return false;
    // The left end of the row: its title, away from the control at the right.
    st.tap(table->convertToWindow(QPointF(r.left() + 30, r.center().y())));
    return true;
}

void TradeFormRig::press(View* view)
{
    QVERIFY(view && view->isShownOnScreen());
    const QPoint p = view->convertToWindow(view->bounds().center()).toPoint();
    QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, p);
    st.settle();
}

void TradeFormRig::waitFor(const QString& op, int count)
{
    QTRY_COMPARE(server.requestsFor(op).size(), count);
    // The reply travels back on loopback (a marker request answered after
    // it); clock time stands still meanwhile.
    QVERIFY(server.waitForMarker());
    st.settle();
}

QString TradeFormRig::hudText(View* view)
{
    ProgressHUD* hud = ProgressHUD::HUDForView(view);
    return hud ? hud->labelText() : QString();
}

int TradeFormRig::hudCount(View* view)
{
    return int(ProgressHUD::allHUDsForView(view).size());
}

FakeReply TradeFormRig::successWith(const QJsonObject& payload)
{
    return FakeReply::success(QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson()))));
}

QJsonObject TradeFormRig::p1(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.p1.toUtf8()).object();
}
