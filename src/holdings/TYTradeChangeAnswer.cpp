/*
 * Takes the server's answer to a posted change of trades and decides who deals with it.
 * Construction reports the change as out to TYSyncOwed, and the answer reports it as settled. The
 * reply then goes to the sending screen if that still hears; otherwise a refusal is shown over the
 * current screen and anything else starts a sync. The tradeWords functions build the text that
 * names the trade.
 */
#include "TYTradeChangeAnswer.h"

#include "LocalizedStrings.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "TYFormPieces.h"
#include "TYHttpService.h"
#include "TYSyncOwed.h"
#include "TYTransactionEntity.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include <QJsonDocument>
#include <QJsonObject>

TYTradeChangeAnswer::TYTradeChangeAnswer(QObject* screen, NavigationController* nav, const QString& change,
                                         std::function<bool()> hears, QObject* parent)
    : QObject(parent)
    , m_screen(screen)
    , m_nav(nav)
    , m_change(change)
    , m_hears(std::move(hears))
{
    // Out from now, as the service that parents it posts it.
    TYSyncOwed::changeWillPost(this);
}

void TYTradeChangeAnswer::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                              const QString& operation, bool success)
{
    if (m_first)
        m_first(service, success);
    // A failure without a server reply, such as a time-out, is not a refusal: the change may have
    // been made, so it is handled like an accepted one.
    const bool refused = !success && service->answeredByServer();
    // Reported before the screen hears, so whatever the screen does in its handler finds this
    // change already answered.
    const bool thisBooks = TYSyncOwed::changeAnswered(this, refused);
    auto* screen = dynamic_cast<TYHttpServiceDelegate*>(m_screen.data());
    if (screen && (!m_hears || m_hears())) {
        screen->serviceDidReceiveResponseForService(service, returnCode, operation, success);
        // A screen the side menu has put away keeps its state, but what it
        // draws over itself nobody sees.
        if (refused && !isOnShow(m_screen))
            sayOnTheScreenOnShow(m_nav, LocalizedStrings::localizedString(returnCode), m_change);
    } else if (!thisBooks) {
        // Another sign-in or another book since: the user on show did not
        // make it, and their book is not the one it changed.
    } else if (refused) {
        sayOnTheScreenOnShow(m_nav, LocalizedStrings::localizedString(returnCode), m_change);
    } else {
        // Accepted, or no answer: the server may have made it all the same.
        TYSyncOwed::syncNow();
    }
}

bool TYTradeChangeAnswer::isOnShow(const QObject* screen)
{
    // A destroyed screen arrives here as null, which the cast passes on as null, so the result is
    // false.
    auto* controller = qobject_cast<ViewController*>(const_cast<QObject*>(screen));
    return controller && controller->isViewLoaded() && controller->view()->isShownOnScreen();
}

QString TYTradeChangeAnswer::tradeWords(const QString& name, const QString& type, qint64 amount, double price)
{
    const QString verb = type == QLatin1String("SELL") ? QStringLiteral("卖出") : QStringLiteral("买入");
    // Four decimals, then trailing zeros and a bare point go: 12.3400 becomes 12.34 and 40.0000
    // becomes 40. The loop ends with the point, so 100 keeps its zeros.
    QString shown = QString::number(price, 'f', 4);
    while (shown.contains(QLatin1Char('.')) && (shown.endsWith(QLatin1Char('0')) || shown.endsWith(QLatin1Char('.'))))
        shown.chop(1);
    // All four texts go into one arg() call, which replaces in a single pass: a name that contains
    // "%2" is not filled in again.
    return QStringLiteral("%1 %2 %3股，价格%4").arg(name, verb, QString::number(amount), shown);
}

QString TYTradeChangeAnswer::tradeWords(const TYTransactionEntity& trade)
{
    return tradeWords(trade.name(), trade.type(), trade.amount(), trade.price());
}

QString TYTradeChangeAnswer::tradeWordsOfJson(const QString& json)
{
    // Text that is not a JSON object gives an empty object, and so a buy of 0 shares at price 0
    // with no name.
    const QJsonObject t = QJsonDocument::fromJson(json.toUtf8()).object();
    return tradeWords(t.value(QStringLiteral("name")).toString(), t.value(QStringLiteral("type")).toString(),
                      t.value(QStringLiteral("amount")).toInteger(), t.value(QStringLiteral("price")).toDouble());
}

void TYTradeChangeAnswer::sayOnTheScreenOnShow(NavigationController* nav, const QString& reason, const QString& change)
{
    View* on = nullptr;
    if (nav && nav->isViewLoaded() && nav->view()->isShownOnScreen())
        on = nav->view();
    if (!on)
        if (Window* window = Window::keyWindow())
            if (ViewController* top = window->topmostController())
                on = top->view();
    if (!on)
        return;
    ProgressHUD* hud = TYFormPieces::showTextHud(on, reason);
    if (!hud)
        return;
    hud->setDetailsLabelText(change);
    hud->setUserInteractionEnabled(false);
    hud->hide(true, 1.0);
}
