/*
 * Answers the requests of the phone app: an operation name and a form body go in, a Reply with a
 * success flag and a code or payload comes out. handle takes p1 (the JSON arguments) and p2 (the
 * token) from the body, call checks name and size and opens a transaction, and dispatch parses p1
 * and picks the handler. Four sign-in operations run without a token; the others get the user the
 * token belongs to. Handlers check their arguments first and then work through DevAccounts,
 * DevBook, DevChat or DevCommunity on the same database. call commits when the reply is a success
 * or the handler asked for it, so other failures leave without a commit.
 */
#include "DevService.h"

#include "DevBook.h"
#include "DevChat.h"
#include "DevCommunity.h"
#include "DevDatabase.h"
#include "DevJson.h"
#include "DevMarket.h"
#include "DevReturns.h"
#include "DevTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {
// The error keys of the stand-in; the app shows each through its localised strings.
const QString kInvalidRequest = QStringLiteral("INVALID_REQUEST");
const QString kUnknownOperation = QStringLiteral("UNKNOWN_OPERATION");
const QString kInvalidToken = QStringLiteral("INVALID_TOKEN");
const QString kUserNotFound = QStringLiteral("USER_NOT_FOUND");
const QString kUserExists = QStringLiteral("USER_ALREADY_EXISTS");
// Three password errors are kept apart: this one for a wrong password at sign-in, the next for a
// wrong current password when changing it, the third for a new password that breaks the rules.
const QString kLoginFailed = QStringLiteral("LOGIN_FAILED");
const QString kPasswordIncorrect = QStringLiteral("PASSWORD_ERROR");
const QString kPasswordInvalid = QStringLiteral("INVALID_PASSWORD");
const QString kPhoneInvalid = QStringLiteral("INVALID_PHONE_NUMBER");
const QString kCodeInvalid = QStringLiteral("VERIFY_CODE_ERROR");
const QString kInsufficientAmount = QStringLiteral("INSUFFICIENT_AMOUNT");
const QString kTransactionNotFound = QStringLiteral("TRANSACTION_NOT_FOUND");
const QString kPortfolioNotFound = QStringLiteral("PORTFOLIO_NOT_FOUND");
const QString kPaymentRequired = QStringLiteral("PAYMENT_REQUIRED");
const QString kServerError = QStringLiteral("SERVER_ERROR");

constexpr qint64 kOwnBook = 1; // the user's own book is portfolio 1
// Compared with the size of the decoded QString, so it limits UTF-16 units (1048576 of them), not
// the bytes of the request.
constexpr int kMaxP1 = 1 << 20;

// On success the code member doubles as the payload: either the bare "OK" or the JSON text that
// encoded() and plain() put there.
DevService::Reply ok(const QString& code = QStringLiteral("OK"))
{
    return {true, code};
}

DevService::Reply fail(const QString& key)
{
    return {false, key};
}

// Replies whose payload the app percent-unescapes before parsing.
DevService::Reply encoded(const QJsonObject& payload)
{
    return ok(DevJson::percentEncoded(DevJson::compact(payload)));
}

// The two community replies the app parses as plain JSON text.
DevService::Reply plain(const QJsonObject& payload)
{
    return ok(QString::fromUtf8(DevJson::compact(payload)));
}

DevService::Reply bookResult(DevBook::Result r)
{
    // StorageFailed leaves the switch and shares the server error below with any value not listed
    // here.
    switch (r) {
    case DevBook::Result::Ok: return ok();
    case DevBook::Result::InvalidRequest: return fail(kInvalidRequest);
    case DevBook::Result::InsufficientAmount: return fail(kInsufficientAmount);
    case DevBook::Result::TransactionNotFound: return fail(kTransactionNotFound);
    case DevBook::Result::StorageFailed: break;
    }
    return fail(kServerError);
}

// The phone always names its own book as 1; any other portfolio is not its to change.
bool ownBook(const QJsonObject& p1, const char* key, bool required)
{
    const QJsonValue v = p1.value(QLatin1String(key));
    // Only a missing member can pass as optional. One that is present, JSON null included, goes on
    // to the number check: portfolio_id 1 passes, 2 fails, whatever required says.
    if (v.isUndefined())
        return !required;
    const std::optional<qint64> id = DevJson::integer(v);
    return id && *id == kOwnBook;
}

// Reads a whole number from 1 to max. The range is checked in 64 bits before narrowing, so a huge
// number is refused and not wrapped: with max 100, both 0 and 101 give nullopt.
std::optional<int> positive(const QJsonObject& p1, const char* key, int max)
{
    const std::optional<qint64> v = DevJson::integer(p1.value(QLatin1String(key)));
    if (!v || *v < 1 || *v > max)
        return std::nullopt;
    return int(*v);
}

QJsonObject signInPayload(const DevUser& user, const QString& token)
{
    QJsonObject o;
    // Tests for null, not for empty: a caller that has no token to hand out passes QString() and
    // the member is left out.
    if (!token.isNull())
        o.insert(QStringLiteral("tessalytoken"), token);
    // JSON numbers are doubles here, exact for ids up to 2 to the power of 53.
    o.insert(QStringLiteral("userId"), double(user.id));
    o.insert(QStringLiteral("displayName"), user.displayName.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                       : QJsonValue(user.displayName));
    o.insert(QStringLiteral("userName"), user.phone);
    return o;
}
} // namespace

QByteArray DevService::Reply::body() const
{
    // The payload of a success travels as a string inside this object, so a JSON payload is quoted
    // once more and the app parses twice.
    QJsonObject o;
    o.insert(QStringLiteral("returnType"), success ? QStringLiteral("SUCCESS") : QStringLiteral("ERROR"));
    o.insert(QStringLiteral("returnCode"), returnCode);
    return DevJson::compact(o);
}

DevService::DevService(DevDatabase& db)
    : m_db(db)
    , m_accounts(db)
{
}

// The gate that call checks first. A new operation needs its name here and also a branch or a
// table entry in dispatch: the 23 names are the four sign-in operations plus the 19 handlers of
// the table.
const QStringList& DevService::operations()
{
    static const QStringList ops = {
        QStringLiteral("SendCode"), QStringLiteral("MobileRegister"), QStringLiteral("MobileLogin"),
        QStringLiteral("MobileForgetPassword"), QStringLiteral("MobileResetPassword"), QStringLiteral("RemoteLogin"),
        QStringLiteral("DataSync"), QStringLiteral("MobileUserAddTrans"), QStringLiteral("MobileUserUpdateTrans"),
        QStringLiteral("MobileUserDeleteTrans"), QStringLiteral("MobileUserImportTransactions"),
        QStringLiteral("MobileUserReGenPositions"), QStringLiteral("MobileRefreshUserRate"),
        QStringLiteral("MobileSaveUserBalance"), QStringLiteral("MobileSavePushInfo"),
        QStringLiteral("MobileQueryMessage"), QStringLiteral("MobileSendMessage"),
        QStringLiteral("MobileGetMyPortfolio"), QStringLiteral("MobileGetMyPortfolioList"),
        QStringLiteral("MobileGetPortfolio"), QStringLiteral("MobileSubscribePortfolio"),
        QStringLiteral("MobileGetPortfolioHistoryHoldings"), QStringLiteral("MobileGetPortfolioTrans"),
    };
    return ops;
}

// Splits the body before unescaping anything, so an escaped "&" or "=" inside a value cannot end
// it. If a name comes twice, the last one counts.
DevService::Reply DevService::handle(const QString& operation, const QByteArray& formBody)
{
    QString p1;
    QString p2;
    bool haveP1 = false;
    for (const QByteArray& field : formBody.split('&')) {
        // The first "=" separates name and value; later ones belong to the value. A field without
        // one is skipped.
        const qsizetype eq = field.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray name = field.left(eq);
        const QByteArray value = field.mid(eq + 1);
        if (name == "p1") {
            // "+" is a plus here: the app escapes every byte but letters, digits and "-._~".
            p1 = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
            haveP1 = true;
        } else if (name == "p2") {
            // The token is taken as sent, without unescaping.
            p2 = QString::fromLatin1(value);
        }
    }
    // An empty p1 counts as present and fails later as JSON, except for RemoteLogin, which does
    // not parse it. A missing p2 is no error here, since the sign-in operations do without it.
    if (!haveP1)
        return fail(kInvalidRequest);
    return call(operation, p1, p2);
}

// Runs one operation inside one transaction. Name and size are checked before it is opened, so a
// refused request does not touch the database.
DevService::Reply DevService::call(const QString& operation, const QString& p1, const QString& p2)
{
    if (!operations().contains(operation))
        return fail(kUnknownOperation);
    if (p1.size() > kMaxP1)
        return fail(kInvalidRequest);
    DevTransaction transaction(m_db);
    if (!transaction.isActive())
        return fail(kServerError);
    // Set by a handler that fails but has written something that must last, such as the count of
    // wrong code entries. Without it a wrong code would leave no trace.
    bool commitAnyway = false;
    Reply reply = dispatch(operation, p1, p2, &commitAnyway);
    // A success whose commit fails is turned into a server error, so the app is not told that
    // something was stored when it was not.
    if ((reply.success || commitAnyway) && !transaction.commit())
        return fail(kServerError);
    return reply;
}

// Parses the arguments, then routes in two stages: first the operations that need no token, then
// the token check and the table of handlers.
DevService::Reply DevService::dispatch(const QString& operation, const QString& p1Text, const QString& p2,
                                       bool* commitAnyway)
{
    // "RemoteLogin" carries a fixed word, not JSON.
    const std::optional<QJsonObject> parsed = operation == QLatin1String("RemoteLogin")
        ? std::optional<QJsonObject>(QJsonObject())
        : DevJson::object(p1Text);
    if (!parsed)
        return fail(kInvalidRequest);
    const QJsonObject& p1 = *parsed;

    // These four come before the token check because a phone without a token uses them to get one.
    // Two of them receive commitAnyway, since a wrong code must be counted.
    if (operation == QLatin1String("SendCode"))
        return sendCode(p1);
    if (operation == QLatin1String("MobileRegister"))
        return registerUser(p1, commitAnyway);
    if (operation == QLatin1String("MobileLogin"))
        return login(p1);
    if (operation == QLatin1String("MobileForgetPassword"))
        return forgetPassword(p1, commitAnyway);

    const std::optional<DevUser> user = m_accounts.userByToken(p2);
    if (!user)
        return fail(kInvalidToken);
    // Kept for resetPassword, which has to spare this sign-in. It is a member set for each
    // request, so one object can serve only one request at a time.
    m_requestToken = p2;

    // Built once and shared by all objects: it holds member pointers, which are called on this
    // object below.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("MobileResetPassword"), &DevService::resetPassword},
        {QStringLiteral("RemoteLogin"), &DevService::remoteLogin},
        {QStringLiteral("DataSync"), &DevService::dataSync},
        {QStringLiteral("MobileUserAddTrans"), &DevService::addTrans},
        {QStringLiteral("MobileUserUpdateTrans"), &DevService::updateTrans},
        {QStringLiteral("MobileUserDeleteTrans"), &DevService::deleteTrans},
        {QStringLiteral("MobileUserImportTransactions"), &DevService::importTransactions},
        {QStringLiteral("MobileUserReGenPositions"), &DevService::regenPositions},
        {QStringLiteral("MobileRefreshUserRate"), &DevService::refreshUserRate},
        {QStringLiteral("MobileSaveUserBalance"), &DevService::saveUserBalance},
        {QStringLiteral("MobileSavePushInfo"), &DevService::savePushInfo},
        {QStringLiteral("MobileQueryMessage"), &DevService::queryMessage},
        {QStringLiteral("MobileSendMessage"), &DevService::sendMessage},
        {QStringLiteral("MobileGetMyPortfolio"), &DevService::getMyPortfolio},
        {QStringLiteral("MobileGetMyPortfolioList"), &DevService::getMyPortfolioList},
        {QStringLiteral("MobileGetPortfolio"), &DevService::getPortfolio},
        {QStringLiteral("MobileSubscribePortfolio"), &DevService::subscribePortfolio},
        {QStringLiteral("MobileGetPortfolioHistoryHoldings"), &DevService::historyHoldings},
        {QStringLiteral("MobileGetPortfolioTrans"), &DevService::portfolioTrans},
    };
    // value() gives a null pointer for an unknown name. That happens when operations() lists a
    // name that has neither a branch above nor an entry in the table.
    const Handler handler = handlers.value(operation);
    if (!handler)
        return fail(kUnknownOperation);
    return (this->*handler)(p1, *user);
}

// ---- accounts ---------------------------------------------------------------

DevService::Reply DevService::sendCode(const QJsonObject& p1)
{
    const QString phone = DevJson::text(p1.value(QLatin1String("userName"))).trimmed();
    if (!DevAccounts::isValidPhone(phone))
        return fail(kPhoneInvalid);
    const QString code = m_accounts.issueCode(phone);
    if (code.isEmpty())
        return fail(kServerError);
    // The code leaves through the sink alone; the reply just says OK. Without a sink it is still
    // issued.
    if (m_codeSink)
        m_codeSink(phone, code);
    return ok();
}

DevService::Reply DevService::registerUser(const QJsonObject& p1, bool* commitAnyway)
{
    const QString phone = DevJson::text(p1.value(QLatin1String("userName"))).trimmed();
    // Passwords are taken exactly as typed, while phone numbers are trimmed in all four sign-in
    // operations.
    const QString password = DevJson::text(p1.value(QLatin1String("pwd")));
    const QString code = DevJson::text(p1.value(QLatin1String("code")));
    if (!DevAccounts::isValidPhone(phone))
        return fail(kPhoneInvalid);
    if (!DevAccounts::isValidPassword(password))
        return fail(kPasswordInvalid);
    // This and the checks above come before the code is consumed, so a bad password or a number
    // already registered does not cost the user the code.
    if (m_accounts.userByPhone(phone))
        return fail(kUserExists);
    if (!m_accounts.consumeCode(phone, code)) {
        *commitAnyway = true; // the failed try counts
        return fail(kCodeInvalid);
    }
    const std::optional<DevUser> user = m_accounts.createUser(
        phone, password, QString(), DevJson::text(p1.value(QLatin1String("refSource"))));
    // commitAnyway is still false at this point: the consumed code is not committed either, and
    // the user can try again with it.
    if (!user)
        return fail(kServerError);
    const QString token = m_accounts.issueToken(user->id);
    if (token.isEmpty())
        return fail(kServerError);
    return encoded(signInPayload(*user, token));
}

// An unknown number and a wrong password get different keys. A token is issued only once the
// password has matched.
DevService::Reply DevService::login(const QJsonObject& p1)
{
    const QString phone = DevJson::text(p1.value(QLatin1String("userName"))).trimmed();
    const QString password = DevJson::text(p1.value(QLatin1String("pwd")));
    const std::optional<DevUser> user = m_accounts.userByPhone(phone);
    if (!user)
        return fail(kUserNotFound);
    if (!m_accounts.checkPassword(user->id, password))
        return fail(kLoginFailed);
    const QString token = m_accounts.issueToken(user->id);
    if (token.isEmpty())
        return fail(kServerError);
    return encoded(signInPayload(*user, token));
}

DevService::Reply DevService::forgetPassword(const QJsonObject& p1, bool* commitAnyway)
{
    const QString phone = DevJson::text(p1.value(QLatin1String("userName"))).trimmed();
    const QString password = DevJson::text(p1.value(QLatin1String("newpwd")));
    const QString code = DevJson::text(p1.value(QLatin1String("code")));
    // An unknown number is told first: the recovery screen then offers to
    // register it with the same code, which must still be unspent.
    const std::optional<DevUser> user = m_accounts.userByPhone(phone);
    if (!user)
        return fail(kUserNotFound);
    // Checked before the code is consumed, so the user can correct a bad new password and send the
    // same code again.
    if (!DevAccounts::isValidPassword(password))
        return fail(kPasswordInvalid);
    if (!m_accounts.consumeCode(phone, code)) {
        *commitAnyway = true;
        return fail(kCodeInvalid);
    }
    // Whoever held the lost password is signed out: only this sign-in holds.
    if (!m_accounts.setPassword(user->id, password))
        return fail(kServerError);
    // Must follow setPassword, which is given no token to spare here: a token issued earlier would
    // end with the other sign-ins.
    const QString token = m_accounts.issueToken(user->id);
    if (token.isEmpty())
        return fail(kServerError);
    return encoded(signInPayload(*user, token));
}

DevService::Reply DevService::resetPassword(const QJsonObject& p1, const DevUser& user)
{
    const QString current = DevJson::text(p1.value(QLatin1String("pwd")));
    const QString next = DevJson::text(p1.value(QLatin1String("newpwd")));
    // A valid token is not enough to change the password; the current one is asked for as well.
    if (!m_accounts.checkPassword(user.id, current))
        return fail(kPasswordIncorrect);
    if (!DevAccounts::isValidPassword(next))
        return fail(kPasswordInvalid);
    // The phone that changed it stays signed in; every other sign-in ends.
    return m_accounts.setPassword(user.id, next, m_requestToken) ? ok() : fail(kServerError);
}

// The token check in dispatch has already done the work; this only tells the phone whose token it
// holds. The token itself is not sent back.
DevService::Reply DevService::remoteLogin(const QJsonObject&, const DevUser& user)
{
    return encoded(signInPayload(user, QString()));
}

// ---- the book -----------------------------------------------------------------

DevService::Reply DevService::dataSync(const QJsonObject& p1, const DevUser& user)
{
    // The phone has to name a start time; a missing or unreadable one is refused and not taken as
    // "everything".
    const QDateTime from = DevTime::parseTime(DevJson::text(p1.value(QLatin1String("clientFromDate"))));
    if (!from.isValid())
        return fail(kInvalidRequest);
    // Limits only the holdings and the trades. The rates and statistics below are worked out over
    // the whole book and sent in full each time.
    const qint64 sinceMs = from.toMSecsSinceEpoch();
    DevBook book(m_db, DevBook::bookFor(m_db, user.id, kOwnBook));
    // Each symbol's prices are walked once: by the returns, which pass on
    // today's closes to the holdings' values.
    DevCloses closes;
    // Built before closes is used below, because its walk fills in today's prices. It gets the
    // live trades but starts at the first trade of all, so the period rows stay even when that
    // trade is deleted.
    const DevReturns returns(book.liveTrades(), book.firstTradeDate(), DevTime::today(), &closes);
    const double liveAssets = book.liveAssets(closes);
    QJsonArray positions;
    for (const DevHolding& h : book.holdings(sinceMs))
        positions.append(DevBook::holdingJson(h, kOwnBook, liveAssets, closes));
    QJsonArray trades;
    for (const DevTrade& t : book.trades(sinceMs))
        trades.append(DevBook::tradeJson(t, kOwnBook));
    // One stamp for all rates and statistics, so the rows of one reply agree.
    const qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QJsonObject payload;
    payload.insert(QStringLiteral("position"), positions);
    payload.insert(QStringLiteral("transaction"), trades);
    payload.insert(QStringLiteral("portfolioweeklyrate"), returns.weekRows(kOwnBook, stamp));
    payload.insert(QStringLiteral("portfoliomonthlyrate"), returns.monthRows(kOwnBook, stamp));
    payload.insert(QStringLiteral("portfolioyearlyrate"), returns.yearRows(kOwnBook, stamp));
    // An array with a single element, the same shape as the other members of the payload.
    payload.insert(QStringLiteral("portfolioanalysis"), QJsonArray{returns.statistics(kOwnBook, stamp, &closes)});
    return encoded(payload);
}

DevService::Reply DevService::addTrans(const QJsonObject& p1, const DevUser& user)
{
    DevTrade trade;
    // portfolio_id may be left out here and in updateTrans; if it is given, it must name the
    // user's own book.
    if (!ownBook(p1, "portfolio_id", false) || !DevBook::tradeFromJson(p1, &trade, false))
        return fail(kInvalidRequest);
    // The book is chosen by the token's user and the fixed number, not by anything in the request.
    // The other book operations do the same.
    DevBook book(m_db, DevBook::bookFor(m_db, user.id, kOwnBook));
    // A single trade takes the same path as an import, as a list of one, so both meet the same
    // checks in DevBook.
    return bookResult(book.addTrades({trade}));
}

DevService::Reply DevService::updateTrans(const QJsonObject& p1, const DevUser& user)
{
    DevTrade trade;
    if (!ownBook(p1, "portfolio_id", false) || !DevBook::tradeFromJson(p1, &trade, true))
        return fail(kInvalidRequest);
    DevBook book(m_db, DevBook::bookFor(m_db, user.id, kOwnBook));
    return bookResult(book.updateTrade(trade));
}

DevService::Reply DevService::deleteTrans(const QJsonObject& p1, const DevUser& user)
{
    const std::optional<qint64> id = DevJson::integer(p1.value(QLatin1String("trans_id")));
    // The id is checked for form only; an id the book does not know comes back from deleteTrade as
    // its own result.
    if (!id || *id <= 0)
        return fail(kInvalidRequest);
    DevBook book(m_db, DevBook::bookFor(m_db, user.id, kOwnBook));
    return bookResult(book.deleteTrade(*id));
}

// All or nothing: the items are all parsed before the book is opened, and one bad item refuses the
// whole import. Items with the amounts 100, 0 and 200 give two trades.
DevService::Reply DevService::importTransactions(const QJsonObject& p1, const DevUser& user)
{
    if (!ownBook(p1, "pfid", true) || !p1.value(QLatin1String("items")).isArray())
        return fail(kInvalidRequest);
    QList<DevTrade> trades;
    for (const QJsonValue& item : p1.value(QLatin1String("items")).toArray()) {
        if (!item.isObject())
            return fail(kInvalidRequest);
        // An old holding recorded with no shares moves nothing: it is left out.
        const std::optional<qint64> amount = DevJson::integer(item.toObject().value(QLatin1String("amount")));
        // Comes before tradeFromJson, so an item with no shares is skipped without a look at its
        // other members.
        if (amount && *amount == 0)
            continue;
        DevTrade t;
        if (!DevBook::tradeFromJson(item.toObject(), &t, false))
            return fail(kInvalidRequest);
        trades.append(t);
    }
    DevBook book(m_db, DevBook::bookFor(m_db, user.id, kOwnBook));
    return bookResult(book.addTrades(trades));
}

DevService::Reply DevService::regenPositions(const QJsonObject& p1, const DevUser& user)
{
    if (!ownBook(p1, "por_id", true))
        return fail(kInvalidRequest);
    DevBook book(m_db, DevBook::bookFor(m_db, user.id, kOwnBook));
    return bookResult(book.regenerate());
}

DevService::Reply DevService::refreshUserRate(const QJsonObject& p1, const DevUser&)
{
    // Rates are worked out afresh for every synchronisation; nothing to refresh ahead of it.
    return ownBook(p1, "por_id", true) ? ok() : fail(kInvalidRequest);
}

// The balance may be negative, down to minus 1e12; beyond that range on either side the request is
// refused and the stored balance stays.
DevService::Reply DevService::saveUserBalance(const QJsonObject& p1, const DevUser& user)
{
    const std::optional<double> balance = DevJson::number(p1.value(QLatin1String("balance")));
    if (!ownBook(p1, "por_id", true) || !balance || *balance < -1e12 || *balance > 1e12)
        return fail(kInvalidRequest);
    return m_accounts.setBalance(user.id, *balance) ? ok() : fail(kServerError);
}

DevService::Reply DevService::savePushInfo(const QJsonObject& p1, const DevUser& user)
{
    // The app leaves out a value it has not stored (a device token that has
    // not come yet), so a record names what it changes: what it leaves out is
    // kept as stored. A member of the wrong kind is refused, as is a record
    // naming none of them.
    static const char* const kKeys[] = {"pushAppId", "pushUserId", "pushChannelId", "pushDeviceToken", "pushDeviceType"};
    bool any = false;
    // Checks all members before anything is written, so a record with one bad member changes
    // nothing.
    for (const char* key : kKeys) {
        const QJsonValue v = p1.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isString())
            return fail(kInvalidRequest);
        any = any || v.isString();
    }
    if (!any)
        return fail(kInvalidRequest);
    // NULL for a member left out: the update below keeps the stored value then.
    auto field = [&p1](const char* key) {
        // An empty text is still a text and replaces the stored value; only a missing member
        // becomes NULL. Longer values are cut to 200 characters.
        const QJsonValue v = p1.value(QLatin1String(key));
        return v.isString() ? QVariant(v.toString().left(200)) : QVariant();
    };
    // Inserts the user's first record or merges into the existing one: coalesce takes the new
    // value unless it is NULL. A record naming just pushUserId changes that column and modified_ms
    // and keeps the other four. On a first insert the members left out are stored as NULL.
    DevStatement s(m_db.handle(),
                   "INSERT INTO push_info (user_id, app_id, push_user_id, channel_id, device_token, device_type, "
                   "modified_ms) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET "
                   "app_id = coalesce(excluded.app_id, app_id), push_user_id = coalesce(excluded.push_user_id, push_user_id), "
                   "channel_id = coalesce(excluded.channel_id, channel_id), "
                   "device_token = coalesce(excluded.device_token, device_token), "
                   "device_type = coalesce(excluded.device_type, device_type), modified_ms = excluded.modified_ms");
    s.bindAll(user.id, field("pushAppId"), field("pushUserId"), field("pushChannelId"), field("pushDeviceToken"),
              field("pushDeviceType"), QDateTime::currentMSecsSinceEpoch());
    return s.exec() ? ok() : fail(kServerError);
}

// ---- chat -----------------------------------------------------------------------

DevService::Reply DevService::queryMessage(const QJsonObject& p1, const DevUser& user)
{
    // The conversation is the signed-in user's, whatever id the request names.
    const QString maxTime = DevJson::text(p1.value(QLatin1String("maxTime"))).trimmed();
    // maxTime may be missing or blank and is then passed on empty; any other text must be a
    // readable time.
    if (!maxTime.isEmpty() && !DevTime::parseTime(maxTime).isValid())
        return fail(kInvalidRequest);
    QJsonObject payload;
    payload.insert(QStringLiteral("customerService"), DevChat(m_db).query(user.id, maxTime));
    return encoded(payload);
}

DevService::Reply DevService::sendMessage(const QJsonObject& p1, const DevUser& user)
{
    const std::optional<qint64> receiver = DevJson::integer(p1.value(QLatin1String("receiverId")));
    const QString content = DevJson::text(p1.value(QLatin1String("content")));
    // type, senderName and senderId are optional, so each value is kept to tell a missing member
    // from one of the wrong kind.
    const QJsonValue typeValue = p1.value(QLatin1String("type"));
    const std::optional<qint64> type = DevJson::integer(typeValue);
    const QJsonValue nameValue = p1.value(QLatin1String("senderName"));
    const QJsonValue senderValue = p1.value(QLatin1String("senderId"));
    // A member of the wrong kind is refused, not stored as a default.
    if ((!typeValue.isUndefined() && !type) || (!nameValue.isUndefined() && !nameValue.isString())
        || (!senderValue.isUndefined() && !DevJson::integer(senderValue)))
        return fail(kInvalidRequest);
    // send() takes an int below. Without this check 2147483648 would be narrowed to some other
    // type number.
    if (type && (*type < std::numeric_limits<int>::min() || *type > std::numeric_limits<int>::max()))
        return fail(kInvalidRequest);
    // The receiver must be an existing account other than the sender. Blank content is refused,
    // but the text is stored untrimmed, and the limit of 1000 counts it with its spaces.
    if (!receiver || content.trimmed().isEmpty() || content.size() > 1000 || !m_accounts.userById(*receiver)
        || *receiver == user.id)
        return fail(kInvalidRequest);
    // The sender is whoever the token belongs to, not whatever the request claims.
    QString name = DevJson::text(p1.value(QLatin1String("senderName"))).trimmed().left(40);
    // The name shown is the one in the request, cut to 40 characters, else the user's display
    // name, else the phone number, so it is not left blank. senderId has no effect beyond the
    // check of its kind.
    if (name.isEmpty())
        name = user.displayName.isEmpty() ? user.phone : user.displayName;
    return DevChat(m_db).send(user.id, name, *receiver, type ? int(*type) : 1, content, m_replyDelayMs)
        ? ok()
        : fail(kServerError);
}

// ---- community --------------------------------------------------------------------

DevService::Reply DevService::getMyPortfolio(const QJsonObject& p1, const DevUser&)
{
    // Must match exactly, in capitals. A missing category reads as a wrong one and is refused,
    // while a valid one without a portfolio gives the not-found key.
    const QString category = DevJson::text(p1.value(QLatin1String("category")));
    if (category != QLatin1String("INVESTOR") && category != QLatin1String("MASTER"))
        return fail(kInvalidRequest);
    const std::optional<qint64> id = DevCommunity(m_db).assigned(category);
    if (!id)
        return fail(kPortfolioNotFound);
    QJsonObject payload;
    payload.insert(QStringLiteral("por_id"), double(*id));
    return encoded(payload);
}

DevService::Reply DevService::getMyPortfolioList(const QJsonObject& p1, const DevUser& user)
{
    // The limits keep paging arithmetic small: 100000 pages of 100 rows make 10000000, well within
    // an int.
    const std::optional<int> pageNo = positive(p1, "pageNo", 100000);
    const std::optional<int> pageSize = positive(p1, "pageSize", 100);
    const QString privacy = DevJson::text(p1.value(QLatin1String("privacy")));
    // privacy may be left out or be "PUBLIC"; another value is refused and not ignored.
    if (!pageNo || !pageSize || (!privacy.isEmpty() && privacy != QLatin1String("PUBLIC")))
        return fail(kInvalidRequest);
    QJsonObject payload;
    // Page number and size are echoed next to the items, so the app can tell which page a reply
    // belongs to.
    payload.insert(QStringLiteral("pageNo"), *pageNo);
    payload.insert(QStringLiteral("pageSize"), *pageSize);
    payload.insert(QStringLiteral("items"), DevCommunity(m_db).list(*pageNo, *pageSize, user.id));
    return plain(payload);
}

DevService::Reply DevService::getPortfolio(const QJsonObject& p1, const DevUser& user)
{
    const std::optional<qint64> id = DevJson::integer(p1.value(QLatin1String("por_id")));
    if (!id)
        return fail(kInvalidRequest);
    // The user's id goes along with the portfolio's, so the answer can depend on who asks. An id
    // that is no number is an invalid request, an unknown one is not found.
    const std::optional<QJsonObject> portfolio = DevCommunity(m_db).portfolio(*id, user.id);
    return portfolio ? plain(*portfolio) : fail(kPortfolioNotFound);
}

DevService::Reply DevService::subscribePortfolio(const QJsonObject& p1, const DevUser& user)
{
    // The id has a different name here than in the other community operations, which use por_id or
    // pfid.
    const std::optional<qint64> id = DevJson::integer(p1.value(QLatin1String("portfolioId")));
    const std::optional<qint64> period = DevJson::integer(p1.value(QLatin1String("period")));
    const std::optional<double> paid = DevJson::number(p1.value(QLatin1String("paidAmount")));
    // Checks the form alone: a period from 1 to 120 and an amount that is not negative. Whether
    // the amount is enough is decided by subscribe, so 0 is let through to it.
    if (!id || !period || *period < 1 || *period > 120 || !paid || *paid < 0)
        return fail(kInvalidRequest);
    switch (DevCommunity(m_db).subscribe(user.id, *id, int(*period), *paid)) {
    case DevCommunity::Subscribe::Done: return ok();
    case DevCommunity::Subscribe::NotFound: return fail(kPortfolioNotFound);
    case DevCommunity::Subscribe::PaymentRequired: return fail(kPaymentRequired);
    }
    // Reached only by a result that the switch does not list.
    return fail(kServerError);
}

DevService::Reply DevService::historyHoldings(const QJsonObject& p1, const DevUser&)
{
    const std::optional<qint64> id = DevJson::integer(p1.value(QLatin1String("pfid")));
    const std::optional<int> pageNo = positive(p1, "pageNo", 100000);
    const std::optional<int> pageSize = positive(p1, "pageSize", 100);
    if (!id || !pageNo || !pageSize)
        return fail(kInvalidRequest);
    DevCommunity community(m_db);
    // Asked first, so that an unknown portfolio gives an error and a portfolio without closed
    // holdings an empty list.
    if (!community.exists(*id))
        return fail(kPortfolioNotFound);
    QJsonObject payload;
    payload.insert(QStringLiteral("items"), community.closedHoldings(*id, *pageNo, *pageSize));
    return encoded(payload);
}

// Takes the same arguments and limits as historyHoldings and answers in the same shape, with
// trades as the items. The signed-in user plays no part in the result; being signed in is enough.
DevService::Reply DevService::portfolioTrans(const QJsonObject& p1, const DevUser&)
{
    const std::optional<qint64> id = DevJson::integer(p1.value(QLatin1String("pfid")));
    const std::optional<int> pageNo = positive(p1, "pageNo", 100000);
    const std::optional<int> pageSize = positive(p1, "pageSize", 100);
    if (!id || !pageNo || !pageSize)
        return fail(kInvalidRequest);
    DevCommunity community(m_db);
    if (!community.exists(*id))
        return fail(kPortfolioNotFound);
    QJsonObject payload;
    payload.insert(QStringLiteral("items"), community.trades(*id, *pageNo, *pageSize));
    return encoded(payload);
}
