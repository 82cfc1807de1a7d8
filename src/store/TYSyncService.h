#pragma once
#include "PrintObject.h"
#include "TYChatMessage.h"
#include "TYOrderEntity.h"
#include "TYPFMonthRateEntity.h"
#include "TYPFWeekRateEntity.h"
#include "TYPFYearRateEntity.h"
#include "TYPortfolioAnalysisEntity.h"
#include "TYPositionEntity.h"
#include "TYRateEntity.h"
#include "TYTraderEntity.h"
#include "TYTransactionEntity.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QObject;
class TYDatabase;
class TYHttpService;

// Builds request JSON from records, sends the synchronisation request, and
// decodes, parses and writes its replies into the local book.
class TYSyncService
{
public:
    // The record's request JSON, pretty-printed; null when it cannot be written.
    template <class Record>
    static QString convertEntity2JSON(const Record& record)
    {
        const QByteArray json = PrintObject::getJSON(record, PrintObject::kPrettyPrinted);
        return json.isNull() ? QString() : QString::fromUtf8(json);
    }

    // A reply's "returnCode": percent escapes replaced by their bytes, read as
    // UTF-8 ("+" stays "+"), parsed as JSON. Undefined when an escape is
    // malformed, the bytes are not UTF-8 or the text is not a JSON object or
    // array. Members are read with value["key"], which is undefined for a
    // missing key or a value of another kind.
    static QJsonValue parseResponseString(const QString& text);

    // Posted once a "DataSync" reply has been written into the book, with
    // the screen that sent the request as its object (null when it has
    // gone): that screen shows the book itself, every other one on show
    // reads it again.
    static const QString kBookSyncedNotification;

    // Records the request in "t_sync_trans" and posts "DataSync"; the reply
    // goes to delegate (a QObject implementing TYHttpServiceDelegate) while
    // it is there. A successful reply whose delegate has gone (or that had
    // none) is written into the book all the same, as long as the sign-in
    // it was asked under is still the one stored and the book is the one
    // it was asked for: the server's book holds what it says whichever
    // screen asked. The request object, which
    // deletes itself once its reply is handled.
    static TYHttpService* sendDataSyncRequestWithDelegate(QObject* delegate);
    // What the next DataSync asks from, in local time to the second: the
    // newest "modified_time" of the stored holdings and trades, but never
    // past the stamp of a record a sync refused and still waits for (kept in
    // t_sync_refused), so that each later reply brings that record again;
    // "1980-01-01 00:00:00" for an empty store with none refused.
    static QString clientFromDateString();
    // Adds the request row and returns its id; 0 when it cannot be written.
    static qint64 clientTransIdForSync();

    // Writes a "DataSync" reply: holdings, trades, rates, statistics and the
    // records refused are committed together or not at all, then afterBook
    // runs (the positions home reloads there). False when the payload does
    // not decode or the reply could not be committed. A record refused on
    // its own (an id that is no whole number, a key its row is found by that
    // is missing or names no row, a share count that is negative or no whole
    // number, a stored figure beyond what a figure shows or a text naming
    // no finite number such as "NaN", "inf" or "1e999", a constraint) is
    // logged and skipped without failing the apply, and kept as refused: the
    // watermark stays at or before its stamp until a reply brings it in a
    // form the book stores (or, see below, a reply no longer carries it).
    // What a row's refusal waits for is the newest version of it refused, by
    // any reply: an older version of the row, wherever it comes in the same
    // reply or in another one, is not stored, and neither ends the wait nor
    // moves it back. Without the request it answers, a reply leaves every
    // record refused before that it does not carry waited for. A deletion
    // marker refused for a member other than its key is applied without its
    // members: its row marked deleted with its stamp, or stored deleted with
    // its key alone when the book does not hold it, so that no older version
    // of the row is stored after it.
    // The figures bounded: a holding's price, costs, profit, rate, weight,
    // target and stop; a trade's price, fees, target and stop; a rate row's
    // rate, profit and total cost; the statistics' rates, frequency,
    // drawdown, deviation and Sharpe ratio; and every share count.
    static bool applyDataSyncResponse(const QString& returnCode, const std::function<void()>& afterBook = {});

    // A "DataSync" request as its reply is applied: the clientFromDate it
    // asked from (null when not known) and the book's count of replies that
    // had kept a refused record when it went out (read from the database,
    // which every run of the user shares; unset when not known).
    struct DataSyncRequest
    {
        QString clientFromDate;
        std::optional<qint64> refusalsKept;
        // The trade the server had booked and the book lacked when the
        // request went out (TYSyncOwed::key()); null when none was owed.
        // Once the reply is written into the book, that debt is paid.
        QString owedKey;
        // The screen that sent it, while it is there.
        QPointer<QObject> screen;
    };
    // The request a reply answers, from the request object handed to the
    // delegate; unknown (a null date) for one not sent by
    // sendDataSyncRequestWithDelegate().
    static DataSyncRequest dataSyncRequestOf(const TYHttpService* service);
    // The same apply, knowing what its request asked from. A record refused
    // before and still waited for that the reply no longer carries (no row
    // of its kind and key, the reply carrying that kind at all) is no longer
    // waited for when the request asked from at or before its stamp and went
    // out after the record was last kept, by this run or another one on the
    // same book: the server dropped it, and kept, it would pin every later
    // request to its stamp. Without the book's count on either side (a
    // database whose scripts have not run yet) nothing is dropped so. A
    // refused record without a stamp is asked for again from the request's
    // clientFromDate. Once the reply is written, kBookSyncedNotification
    // is posted with the request's screen.
    static bool applyDataSyncResponse(const QString& returnCode, const DataSyncRequest& request,
                                      const std::function<void()>& afterBook = {});

    // Reply parsers: one record per object element, in order; a value that
    // is not an array gives none, a non-object element is skipped, and so is
    // a record with an id or a share count that is no whole number, or a
    // share count below zero. A missing id reads as 0 here: these records
    // are shown, not stored.
    static QList<TYPositionEntity> parsePositionSyncResponse(const QJsonValue& array);
    static QList<TYTransactionEntity> parseTransactionSyncResponse(const QJsonValue& array);
    static QList<TYPFWeekRateEntity> parseWeekRateSyncResponse(const QJsonValue& array);
    static QList<TYPFMonthRateEntity> parseMonthRateSyncResponse(const QJsonValue& array);
    static QList<TYPFYearRateEntity> parseYearRateSyncResponse(const QJsonValue& array);
    static QList<TYPortfolioAnalysisEntity> parsePFAnalysisSyncResponse(const QJsonValue& array);
    static QList<TYRateEntity> parsePFRatesSyncResponse(const QJsonValue& array);
    static QList<TYOrderEntity> parseOrderSyncResponse(const QJsonValue& array);
    static QList<TYTraderEntity> parseTraderSyncResponse(const QJsonValue& array);

    // Table writers, each on a connection of its own. They return the result
    // of the last statement run (false for an empty list or no database).
    // The holding writer leaves the stored price and the new assets in the
    // records it is given.
    static bool updatePositionWithSyncResult(QList<TYPositionEntity>& positions);
    static bool updateTransactionWithSyncResult(const QList<TYTransactionEntity>& trades);
    static bool updateWeekRateSyncResult(const QList<TYPFWeekRateEntity>& rates);
    static bool updateMonthRateSyncResult(const QList<TYPFMonthRateEntity>& rates);
    static bool updateYearRateSyncResult(const QList<TYPFYearRateEntity>& rates);
    static bool updatePFAnalysisSyncResult(const QList<TYPortfolioAnalysisEntity>& rows);

    // The same writers on a caller's open connection (inside its transaction).
    static bool updatePositionWithSyncResult(TYDatabase& db, QList<TYPositionEntity>& positions);
    static bool updateTransactionWithSyncResult(TYDatabase& db, const QList<TYTransactionEntity>& trades);
    static bool updateWeekRateSyncResult(TYDatabase& db, const QList<TYPFWeekRateEntity>& rates);
    static bool updateMonthRateSyncResult(TYDatabase& db, const QList<TYPFMonthRateEntity>& rates);
    static bool updateYearRateSyncResult(TYDatabase& db, const QList<TYPFYearRateEntity>& rates);
    static bool updatePFAnalysisSyncResult(TYDatabase& db, const QList<TYPortfolioAnalysisEntity>& rows);

    // A new trade for "MobileUserAddTrans" from a picked security
    // ({"symbol", "name"}); scope 0 is a stock, 1 a fund, any other leaves
    // the security type absent.
    static TYTransactionEntity wrapTransactionEntityInvestScope(const QVariantMap& security, qint32 investScope,
                                                                qint32 quantity, double buyPrice, double cutPoint,
                                                                double earnPoint, double tax, double changefee,
                                                                double commission, const QString& type,
                                                                const QString& tranDate, const QString& remarks);
    static TYTransactionEntity wrapTransactionEntitySymbol(const QString& name, const QString& symbol,
                                                           const QString& securityType, qint32 quantity,
                                                           double buyPrice, double cutPoint, double earnPoint,
                                                           double tax, double changefee, double commission,
                                                           const QString& type, const QString& tranDate,
                                                           const QString& remarks);

    // The "customerService" array of a "MobileQueryMessage" reply: for each
    // target in order, one read message per element of its "backupMessages".
    static QList<TYChatMessage> parseChatSyncResponse(const QJsonValue& customerService);

    // Test seam: when set, it runs just before the holdings-and-trades
    // commit; returning false makes that commit fail as a failed COMMIT does.
    static void setBookCommitCheckForTesting(std::function<bool()> check);
};
