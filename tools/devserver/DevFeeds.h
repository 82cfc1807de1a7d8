#pragma once
#include <QByteArray>
#include <QString>
#include <QUrlQuery>

// The public quote feeds and the K-line endpoint, answered from the
// generated market in the formats the app's parsers read: the four feeds in
// GBK, the K-line endpoint in JSON.
class DevFeeds
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };

    // Whether this Qt can write GBK; the feeds cannot be served without it.
    static bool canEncode();
    static QByteArray gbk(const QString& text);

    // "/list=sh600030,f_000001": comma-separated fields per symbol.
    static Reply listQuotes(const QString& symbols);
    // "/q=sh600030,s_jj000001": tilde-separated fields per symbol.
    static Reply singleQuotes(const QString& symbols);
    // "/suggest/type=...&key=...&name=...": the part after "/suggest/".
    static Reply suggestions(const QString& pathQuery);
    // The market list, highest change percent first.
    static Reply marketList(const QUrlQuery& query);
    // "/tessaly/kchart.jsp?op=StocksHistoryData|FundsHistoryData&fullcode=...&period=...&num=..."
    static Reply kline(const QUrlQuery& query);
};
