#pragma once
#include "TYPositionEntity.h"
#include "TYSecurity.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class HttpRequestOperation;
class TYDatabase;
class QObject;

// The public quote feeds: request URLs, reply parsers, the writers of the
// latest prices of live holdings and watchlist rows, and the shake pick.
class TYStockQuoteService
{
public:
    // List-quote URL: "/list=" and the symbols on the list-quote host.
    static QString quoteUrlStringWith(const QString& symbols, int quoteType);
    // Single-quote URL: "/q=" and the symbols on the single-quote host.
    static QString quoteUrlStringWithTencentAPI(const QString& symbols, int quoteType);
    // Suggestion URL for the search text; scope 0 stocks, 1 funds.
    static QString suggestionUrlStringWith(const QString& text, int scope);
    // The market list: the hundred A-shares with the highest change percent.
    static QString marketListUrlString();
    static constexpr double kMarketListTimeoutSeconds = 5.0;

    // ",sh600030,f_000001": each holding's list-quote symbol after a comma.
    static QString stockSymbolStringForInvests(const QList<TYPositionEntity>& positions);
    // ",sh600030,s_jj000001": each security's single-quote symbol after a comma.
    static QString stockSymbolStringForSecurities(const QList<TYSecurity>& securities);

    // Reprices the live holdings named in a list-quote reply, on one
    // connection and in one transaction. A holding whose piece has no price
    // above 0 that a figure can show (TYFigureText::shown) keeps its last one.
    static void updatePositionWithQuoteContent(const QString& content);
    // The same on a connection the caller keeps open for its next reads.
    static void updatePositionWithQuoteContent(const QString& content, TYDatabase& db);
    // Whether a list-quote reply holds any piece to apply.
    static bool hasQuotePieces(const QString& content);
    // One record from a single-quote reply; type 2 reads the fund layout,
    // anything else the stock layout. Symbol and name are left to the caller.
    // read, if given, says whether the reply held a quote of that layout; a
    // piece with a price below zero is none.
    static TYSecurity parseTencentQuoteContent(const QString& content, int type, bool* read = nullptr);
    // Stores the quotes of a single-quote reply in the active watchlist rows,
    // on one connection and in one transaction.
    static void updatePositionWithTencentQuoteContent(const QString& content);
    // The same on a connection the caller keeps open for its next reads.
    static void updatePositionWithTencentQuoteContent(const QString& content, TYDatabase& db);

    // One of the two writers above, as a screen hands it to applyQuoteReply.
    using ReplyWriter = void (*)(const QString& content, TYDatabase& db);
    // How a screen takes a quote reply in without holding its thread for
    // long on a long list: write writes the reply in this pass of the event
    // loop, on a connection of its own, and show gets that connection in the
    // next pass to read back what the screen shows (null when the reply held
    // no piece or the database did not open: the screen reads on its own).
    // show is dropped with owner.
    static void applyQuoteReply(const QString& content, QObject* owner, ReplyWriter write,
                                std::function<void(TYDatabase*)> show);
    // {"name", "symbol"} per suggestion, in reply order.
    static QList<QVariantMap> stockSuggestionArrayWithContent(const QString& content);
    // The market list's entries, in reply order; empty when it does not read.
    static QList<TYSecurity> redStocksWithContent(const QString& content);
    // A random element, avoiding the positions drawn in the last ten picks
    // (kept under "kSHAKE_HISTORY"); absent for an empty list.
    static std::optional<TYSecurity> randomSecurityForShake(const QList<TYSecurity>& securities);

    // Enters a picked security ({"symbol", "name"}, optional "happenDate"
    // "yyyy-MM-dd") as a purchase in the older holdings book: scope 0 stock,
    // 1 fund (stored as "of" and its code). False when the row was not written.
    static bool addStockToPositionList(const QVariantMap& stock, qint32 investScope, qint32 quantity, double buyPrice);

    // Fetches one single quote (type 1 stock, 2 fund) and hands the parsed
    // record to completion; a failure, or a reply that holds no quote, is
    // logged as "error msg: %@" and then reported to failure, if given.
    // Callbacks are dropped with owner.
    static HttpRequestOperation* requestQuoteForSymbol(const QString& symbol, int type, QObject* owner,
                                                       std::function<void(const TYSecurity&)> completion,
                                                       std::function<void(const QString&)> failure = {});
    // Fetches the suggestions for a search text. Only the reply to the
    // owner's newest request reaches completion: older replies arriving
    // later are dropped, so earlier text never replaces newer results.
    static HttpRequestOperation* requestSuggestionsForText(const QString& text, int scope, QObject* owner,
                                                           std::function<void(const QList<QVariantMap>&)> completion);
    // Fetches the market list (5 s time-out) and hands its entries to
    // completion; a failure is logged as "error msg: %@" and reported.
    static HttpRequestOperation* requestRedStocks(QObject* owner,
                                                  std::function<void(const QList<TYSecurity>&)> completion,
                                                  std::function<void(const QString&)> failure = {});

    // A value as it travels inside one of the feed URLs: everything but
    // letters, digits, "-._~" and "," is percent-encoded (UTF-8), so the
    // text can never add a query key or end the path.
    static QString percentEscape(const QString& value);

    // The history key of the shake pick.
    static const QString kShakeHistoryKey;

private:
    // A connection of its own with the reply written on it; null when the
    // reply holds no piece or the database did not open.
    static std::shared_ptr<TYDatabase> writeOnOwnConnection(const QString& content, ReplyWriter write);
};
