#pragma once
#include "FakeServer.h"
#include "ScreenTest.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <functional>

class NavigationController;
class TableView;
class TextField;
class View;
class ViewController;

// An entry form pushed over an opener in a navigation controller, with the
// maker's server on loopback, a stored sign-in token and the network up.
struct TradeFormRig
{
    static const QString kToken;

    FakeServer server;
    ScreenTest st;
    ViewController* opener = nullptr;
    NavigationController* nav = nullptr;

    // opener: the screen under the form (a plain one when null).
    // beforeShown: called with the server before the opener appears (and
    // sends what it sends on appearing).
    explicit TradeFormRig(ViewController* opener = nullptr,
                          const std::function<void(FakeServer&)>& beforeShown = {});

    // Pushes the form and lets the push and its appearance calls finish.
    void push(ViewController* form);
    // Scrolls the row of control into view when it is not, taps control and
    // types text into it (the field takes the keyboard with the tap).
    void fill(TableView* table, View* control, const QString& text);
    // Brings the row into view and taps it; false when it has no cell.
    bool tapRow(TableView* table, int row);
    // A finger on view, without moving clock time afterwards.
    void press(View* view);
    // Lets the requests for op arrive and their replies be handled.
    void waitFor(const QString& op, int count);

    // The text of the newest overlay of view, empty when none.
    static QString hudText(View* view);
    static int hudCount(View* view);
    // A successful reply carrying payload as the server percent-encodes it.
    static FakeReply successWith(const QJsonObject& payload);
    // The p1 of a request as a JSON object.
    static QJsonObject p1(const RecordedRequest& request);
    // The p1 of the one request for op, once it has come; empty when none
    // came in time or more than one did.
    static QJsonObject onlyPost(const FakeServer& server, const QString& op);

    // A trade's figures by the members they are posted as (price,
    // commission, changefee, tax, earnpoint, cutpoint), each within the
    // bound of the figure labels, as are their sum and the value of 100 shares.
    static QHash<QString, QString> figuresWithinBound();
    // _data rows of trades that the book would refuse, over the columns
    // quantity, member, typed (the text of member's field over
    // figuresWithinBound(), "amount" the quantity's), message, named (the
    // member whose field the message names: the price for the value of the
    // trade) and corrected (a text for member that lets the trade be
    // posted). Message empty: the trade is posted as typed, member read as
    // corrected says. titles: the row title of each member in the form.
    static void beyondBoundRows(const QHash<QString, QString>& titles);

    // _data rows of buys within the bound by themselves that take the
    // holding they go into past it, or keep it within (message empty: the
    // buy is posted), over the columns shares (what the holding has bought
    // and holds, none sold), paid (what it paid a share, charges
    // included), quantity, price (of a buy without charges), message and
    // named (the member whose field the message names: amount or price).
    static void holdingBeyondBoundRows();
    // _data rows of sales within the bound by themselves that take the
    // profit their holding has realised past it, or keep it within (message
    // empty: the sale is posted), over the columns shares (held), paid (its
    // cost a share), profit (realised by its earlier sales), quantity and
    // price (of a sale without charges) and message.
    static void saleProfitBeyondBoundRows();
    // A live stock holding of shares held for cost in all, which has realised
    // profit, as a sync leaves it in the test database, last priced at what
    // it paid a share.
    static bool storeHolding(qint64 posId, const QString& symbol, const QString& name, qint64 shares, double cost,
                             double profit = 0);
};
