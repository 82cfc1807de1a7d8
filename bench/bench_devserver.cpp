// The stand-in's DataSync on books of 500 to 3,000 holdings, each a buy of a
// code of its own in 2015, priced every day since: a whole synchronisation
// and one with nothing new, medians of rounds that take the sizes in turn.
// The goal: no step at the number of symbols whose price walks the market
// keeps, and the whole synchronisation of 3,000 within 6x that of 500.
// Then, through the HTTP server on loopback, how long a small DataSync of
// another user waits when it is sent while a whole synchronisation of 3,000
// is being worked out, beside the same request alone.
#include "DevBook.h"
#include "DevDatabase.h"
#include "DevHttpServer.h"
#include "DevMarket.h"
#include "DevService.h"
#include "DevTcpServer.h"
#include "DevTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int kRounds = 3;
constexpr int kWaitRounds = 3;
const QList<int> kSizes{500, 510, 520, 600, 1000, 3000};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : v.at(v.size() / 2);
}

struct Account
{
    qint64 id = 0;
    QString token;
};

// A user whose book holds one buy of each of `holdings` codes, from `firstCode` on.
Account makeBook(DevDatabase& db, DevService& service, int index, int holdings, int firstCode)
{
    DevTransaction transaction(db);
    const QString phone = QStringLiteral("139%1").arg(index, 8, 10, QLatin1Char('0'));
    const std::optional<DevUser> user = service.accounts().createUser(phone, QStringLiteral("bench-pass-1"), {}, {});
    if (!user)
        return {};
    const QDate bought(2015, 3, 2);
    QList<DevTrade> trades;
    for (int i = 0; i < holdings; ++i) {
        DevTrade t;
        t.symbol = QStringLiteral("sh6%1").arg(firstCode + i, 5, 10, QLatin1Char('0'));
        t.name = DevMarket::nameOf(t.symbol);
        t.securityType = DevMarket::securityType(t.symbol);
        t.type = QStringLiteral("BUY");
        t.amount = 100;
        t.price = DevMarket::close(t.symbol, bought);
        t.trTime = QStringLiteral("2015-03-02 10:00:00");
        t.commission = 5;
        trades.append(t);
    }
    DevBook book(db, DevBook::bookFor(db, user->id, 1));
    if (book.addTrades(trades) != DevBook::Result::Ok)
        return {};
    const QString token = service.accounts().issueToken(user->id);
    if (token.isEmpty() || !transaction.commit())
        return {};
    return {user->id, token};
}

QString syncBody(const QString& fromDate)
{
    QJsonObject o;
    o.insert(QStringLiteral("clientFromDate"), fromDate);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Milliseconds of one DataSync through the service; -1 when it fails.
double timeSync(DevService& service, const Account& a, const QString& fromDate)
{
    QElapsedTimer t;
    t.start();
    const DevService::Reply r = service.call(QStringLiteral("DataSync"), syncBody(fromDate), a.token);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return r.success ? ms : -1.0;
}

// One POST to the service endpoint on loopback; milliseconds from the first
// byte sent to the last byte of the answer, -1 on a failure.
double post(quint16 port, const QByteArray& op, const QString& p1, const QString& token)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    timeval limit{120, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    const QByteArray body = "p1=" + QUrl::toPercentEncoding(p1) + "&p2=" + token.toLatin1();
    const QByteArray request = "POST /tessaly/service.jsp?op=" + op + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    QElapsedTimer t;
    t.start();
    qsizetype sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        sent += n;
    }
    QByteArray reply;
    qsizetype headEnd = -1;
    qint64 length = -1;
    char buffer[65536];
    while (length < 0 || reply.size() < headEnd + 4 + length) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, n);
        if (headEnd < 0 && (headEnd = reply.indexOf("\r\n\r\n")) >= 0) {
            const qsizetype at = reply.toLower().indexOf("content-length:");
            length = at >= 0 && at < headEnd ? reply.mid(at + 15, headEnd - at - 15).split('\r').first().trimmed().toLongLong()
                                             : -1;
        }
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    ::close(fd);
    const bool whole = length >= 0 && reply.size() >= headEnd + 4 + length;
    return whole && reply.startsWith("HTTP/1.1 200") && reply.contains("SUCCESS") ? ms : -1.0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // About 4,000 days of prices since the series starts.
    DevTime::setToday(QDate(2025, 12, 31));
    DevDatabase db;
    if (!db.open(dir.filePath(QStringLiteral("state.sqlite"))))
        return 1;
    DevService service(db);
    service.accounts().setIterations(1000);
    service.setReplyDelayMs(0);

    QList<Account> books;
    int firstCode = 0;
    for (const int size : kSizes) {
        books.append(makeBook(db, service, int(books.size()), size, firstCode));
        firstCode += 10000;
        if (books.last().token.isEmpty()) {
            std::fprintf(stderr, "cannot make a book of %d holdings\n", size);
            return 1;
        }
    }
    const Account small = makeBook(db, service, int(books.size()), 10, 90000);
    if (small.token.isEmpty())
        return 1;
    const QString everything = QStringLiteral("1980-01-01 00:00:00");
    const QString nothingNew = DevTime::formatMs(QDateTime::currentMSecsSinceEpoch() + 3600 * 1000);

    QList<QList<double>> whole(kSizes.size());
    QList<QList<double>> unchanged(kSizes.size());
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kSizes.size(); ++i) {
            whole[i].append(timeSync(service, books.at(i), everything));
            unchanged[i].append(timeSync(service, books.at(i), nothingNew));
            if (whole[i].last() < 0 || unchanged[i].last() < 0) {
                std::fprintf(stderr, "DataSync failed\n");
                return 1;
            }
        }
    }
    std::printf("DataSync of a book bought in 2015 (prices of %lld days), medians of %d rounds\n",
                qlonglong(QDate(2015, 1, 5).daysTo(DevTime::today())), kRounds);
    std::printf("%9s %12s %12s %14s\n", "holdings", "whole ms", "ms/holding", "nothing new ms");
    for (int i = 0; i < kSizes.size(); ++i)
        std::printf("%9d %12.1f %12.3f %14.1f\n", kSizes.at(i), median(whole.at(i)), median(whole.at(i)) / kSizes.at(i),
                    median(unchanged.at(i)));
    const double ratio = median(whole.last()) / median(whole.first());
    std::printf("whole DataSync, 3,000 / 500 holdings: %.2fx (goal <= 6x: %s)\n", ratio,
                ratio <= 6.0 ? "met" : "not met");
    const double step = (median(whole.at(2)) / 520.0) / (median(whole.at(0)) / 500.0);
    const double stepUnchanged = (median(unchanged.at(2)) / 520.0) / (median(unchanged.at(0)) / 500.0);
    std::printf("time per holding, 520 / 500 holdings: whole %.2fx, nothing new %.2fx (no step at the %d symbols "
                "kept, <= 1.25x: %s)\n",
                step, stepUnchanged, DevMarket::kCachedSymbols, std::max(step, stepUnchanged) <= 1.25 ? "met" : "not met");

    // The HTTP server runs on this thread, as in the stand-in; the clients on another.
    DevHttpServer http(service, false);
    auto* tcp = new DevTcpServer(&http);
    if (!tcp->listen(QHostAddress::LocalHost))
        return 1;
    http.bind(tcp);
    const quint16 port = tcp->serverPort();
    QList<double> alone;
    QList<double> during;
    QList<double> big;
    bool failed = false;
    std::thread clients([&] {
        for (int round = 0; round < kWaitRounds && !failed; ++round) {
            alone.append(post(port, "DataSync", syncBody(everything), small.token));
            double bigMs = -1;
            std::thread first([&] { bigMs = post(port, "DataSync", syncBody(everything), books.last().token); });
            // Sent once the whole synchronisation is surely under way.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            during.append(post(port, "DataSync", syncBody(everything), small.token));
            first.join();
            big.append(bigMs);
            failed = alone.last() < 0 || during.last() < 0 || bigMs < 0;
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    clients.join();
    if (failed) {
        std::fprintf(stderr, "a request over HTTP failed\n");
        return 1;
    }
    std::printf("over HTTP, medians of %d rounds: another user's DataSync (10 holdings) alone %.1f ms; "
                "sent 50 ms into a whole DataSync of 3,000 (%.1f ms), it waited %.1f ms\n",
                kWaitRounds, median(alone), median(big), median(during));
    return 0;
}
