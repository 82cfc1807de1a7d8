#pragma once
#include "TYHttpServiceDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class NavigationController;
class TYTransactionEntity;

// Hears the answer to a change of the book's trades on the server (a new
// trade, an edit, a deletion, the holdings rebuilt from the trades),
// whether the screen that sent it is still there or not. The change is out
// from the answer's making (it is made with the request that posts it)
// until the answer; then, unless the server refused it, it is owed to the
// book (TYSyncOwed) until a sync brings it: the screens that show the book
// sync on showing while one is owed, and a form's save waits for the
// answers out and syncs first. While its screen still hears, the screen
// answers as before and sends that sync itself; a refusal is also said over
// the screen on show when the side menu has put the screen away. Once the
// screen has gone (or the user has left it, though it may still be sliding
// away), the answer sends the sync itself, and a refusal is said over the
// screen on show, naming the change: the user left believing it made.
class TYTradeChangeAnswer final : public QObject, public TYHttpServiceDelegate
{
public:
    // screen: the sender, a TYHttpServiceDelegate; hears: whether it still
    // does (without one, while it exists); nav: the navigation it was shown
    // in, over which a refusal is said; change: what a refusal names.
    TYTradeChangeAnswer(QObject* screen, NavigationController* nav, const QString& change,
                        std::function<bool()> hears, QObject* parent);

    // Runs on every reply before anything else, told whether it succeeded.
    void setFirst(std::function<void(const TYHttpService*, bool)> first) { m_first = std::move(first); }

    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

    // A trade in words, as a refusal names it: "招商银行 买入 100股，价格40".
    static QString tradeWords(const QString& name, const QString& type, qint64 amount, double price);
    static QString tradeWords(const TYTransactionEntity& trade);
    // The same from a trade's request JSON.
    static QString tradeWordsOfJson(const QString& json);

    // The reason as a one-second text overlay, the change named under it,
    // over the navigation view nav (while it shows) or over whatever the
    // window shows now. Touches go through it: the screen under it waits
    // for nothing, and its own overlays are its own to hide.
    static void sayOnTheScreenOnShow(NavigationController* nav, const QString& reason, const QString& change);

private:
    // The screen's view is in the window and not hidden.
    static bool isOnShow(const QObject* screen);

    QPointer<QObject> m_screen;
    QPointer<NavigationController> m_nav;
    QString m_change;
    std::function<bool()> m_hears;
    std::function<void(const TYHttpService*, bool)> m_first;
};
