// The screens that grow with the book, on generated books in the real
// database: 10 / 100 / 1,000 / 10,000 live holdings with 100 / 1,000 /
// 10,000 / 100,000 trades spread over them, and watchlists of 100 / 500 /
// 2,000 codes, the quote feeds served on loopback. First, printed as each
// size is done, the watchlist: a refresh of its quotes (asked for as a pull
// asks, until the new prices are drawn) and the longest pause of the
// screen's thread while it runs, beside the floor of writing the same quotes
// with one prepared statement in one transaction with the SQLite C API (the
// ratio is the median of each round's own ratio), and the longest pause of
// the worst round; the longest pause while the screen opens and takes its
// first quotes. Then per
// size of book it prints
//  - the holdings home: first paint, applying one quote reply (the longest
//    pause of the screen's thread while it does), scrolling its table once;
//    beside it the floor of writing the same prices in one transaction with
//    the SQLite C API;
//  - the trade log (up to 1,000 holdings and 10,000 trades, where its goals
//    lie): first paint beside the floor of reading the same trades in one
//    query with the SQLite C API, and scrolling the whole list once beside a
//    plain QTableView of the same rows scrolled the same way;
//  - the profit-and-loss page: first paint, its time per holding, the memory
//    it adds per holding, and a sideways scroll of its legend strip by whole
//    pages, drawn after every step;
//  - the peak resident memory each screen adds, and the process's peak.
// Medians of several runs; the floors are measured in the same run.
// Last, the profit-and-loss page left while its total is worked out over
// 50,000 cash flows: the time the screen's thread waits for the page to go,
// beside the whole total worked out on that thread (what a leave waited for
// when a run could not be stopped).
#include "BenchMemory.h"
#include "Clock.h"
#include "NavigationController.h"
#include "ScrollView.h"
#include "SummaryViewController.h"
#include "TYConfiguration.h"
#include "TYDataBaseManager.h"
#include "TYPalViewController.h"
#include "TYTransLogViewController.h"
#include "TYWatchlistViewController.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sqlite3.h>

namespace {

constexpr int kDefaultRuns = 3;

struct Size
{
    int holdings;
    int trades;
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

QString databasePath()
{
    return QDir(TYDataBaseManager::documentRootPath()).filePath(TYDataBaseManager::kDatabaseFileName);
}

QString symbolOf(int i)
{
    return QStringLiteral("sh%1").arg(600000 + i);
}

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        std::exit(1);
    }
}

sqlite3* openDatabase()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the database\n");
        std::exit(1);
    }
    sqlite3_busy_timeout(db, 5000);
    exec(db, "PRAGMA journal_mode=WAL");
    return db;
}

void bindText(sqlite3_stmt* s, int i, const QString& text)
{
    const QByteArray u = text.toUtf8();
    sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// A fresh copy of the installed database, open, in a transaction.
sqlite3* beginFreshCopy(const QString& templatePath)
{
    const QString path = databasePath();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::copy(templatePath, path);
    sqlite3* db = openDatabase();
    exec(db, "BEGIN");
    return db;
}

// A fresh copy of the installed database holding the generated book.
void installBook(const QString& templatePath, const Size& size)
{
    sqlite3* db = beginFreshCopy(templatePath);
    sqlite3_stmt* ps = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into t_position (pos_id,portfolio_id,symbol,name,buy_cost,total_cost,amount,profit,rate,"
                       "security_type,status,is_deleted,price,assets,earn_point,cut_point,start_time) "
                       "values(?,1,?,?,?,?,?,?,0,'STOCK','LIVE',0,?,?,?,?,'2013-01-04')",
                       -1, &ps, nullptr);
    for (int i = 1; i <= size.holdings; ++i) {
        const double cost = 5 + (i % 40) * 0.5;
        const int amount = 100 * (1 + i % 9);
        const double price = cost * (0.9 + (i % 7) * 0.03);
        sqlite3_bind_int64(ps, 1, i);
        bindText(ps, 2, symbolOf(i));
        bindText(ps, 3, QStringLiteral("股票%1").arg(i));
        sqlite3_bind_double(ps, 4, cost);
        sqlite3_bind_double(ps, 5, cost * amount);
        sqlite3_bind_int64(ps, 6, amount);
        sqlite3_bind_double(ps, 7, (i % 5 - 2) * 37.5);
        sqlite3_bind_double(ps, 8, price);
        sqlite3_bind_double(ps, 9, price * amount);
        sqlite3_bind_double(ps, 10, cost * 1.2);
        sqlite3_bind_double(ps, 11, cost * 0.9);
        sqlite3_step(ps);
        sqlite3_reset(ps);
    }
    sqlite3_finalize(ps);
    sqlite3_stmt* ts = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into t_transaction (tr_id,portfolio_id,symbol,name,amount,price,type,security_type,tr_time,"
                       "tax,changefee,commission,pos_id,is_deleted) values(?,1,?,?,?,?,?,'STOCK',?,1.5,0.6,5,?,0)",
                       -1, &ts, nullptr);
    for (int j = 1; j <= size.trades; ++j) {
        const int pos = 1 + (j - 1) % size.holdings;
        sqlite3_bind_int64(ts, 1, j);
        bindText(ts, 2, symbolOf(pos));
        bindText(ts, 3, QStringLiteral("股票%1").arg(pos));
        sqlite3_bind_int64(ts, 4, 100 * (1 + j % 5));
        sqlite3_bind_double(ts, 5, 5 + (j % 97) * 0.25);
        bindText(ts, 6, j % 3 ? QStringLiteral("BUY") : QStringLiteral("SELL"));
        bindText(ts, 7, QStringLiteral("2013-%1-%2 10:30:00").arg(1 + j % 12, 2, 10, QLatin1Char('0')).arg(1 + j % 28, 2, 10, QLatin1Char('0')));
        sqlite3_bind_int64(ts, 8, pos);
        sqlite3_step(ts);
        sqlite3_reset(ts);
    }
    sqlite3_finalize(ts);
    exec(db, "COMMIT");
    sqlite3_close_v2(db);
}

// A fresh copy of the installed database whose watchlist holds that many
// active stocks.
void installWatchlist(const QString& templatePath, int codes)
{
    sqlite3* db = beginFreshCopy(templatePath);
    sqlite3_stmt* ws = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO ty_watchlist(symbol_code,price,price_flag,turnover_rate,name,markect_id,status,"
                       "modified_date,created_date,watch_type) VALUES(?,0,1,0,?,1,1,'2014-01-02 09:30:00',"
                       "'2014-01-02 09:30:00',1)",
                       -1, &ws, nullptr);
    for (int i = 1; i <= codes; ++i) {
        bindText(ws, 1, symbolOf(i));
        bindText(ws, 2, QStringLiteral("股票%1").arg(i));
        sqlite3_step(ws);
        sqlite3_reset(ws);
    }
    sqlite3_finalize(ws);
    exec(db, "COMMIT");
    sqlite3_close_v2(db);
}

// The list-quote feed on loopback: every symbol asked for gets a price,
// another one on every request, so each reply writes new prices.
class QuoteFeed : public QObject
{
public:
    QuoteFeed()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray line = request.left(request.indexOf("\r\n"));
        m_pending.remove(socket);
        const QByteArray path = QByteArray::fromPercentEncoding(line.split(' ').value(1));
        ++m_round;
        QByteArray body;
        if (path == "/list=sh000001") {
            body = "var hq_str_sh000001=\"index,2031.00,2030.50,2025.10,2040.00,2020.00\";\n";
        } else if (path.startsWith("/q=")) {
            // The single-quote feed: a stock's fields separated by "~".
            // Written as cheaply as it can be: the feed shares the screen's
            // thread, and its time is not the screen's.
            const QList<QByteArray> symbols = path.mid(3).split(',');
            body.reserve(symbols.size() * 300);
            int i = 0;
            for (const QByteArray& symbol : symbols) {
                if (symbol.isEmpty())
                    continue;
                ++i;
                // Appended piece by piece: a chain of + makes a temporary
                // array at each step, which cost a tenth of a refresh.
                body.append("v_").append(symbol).append("=\"1~gp~").append(QByteArrayView(symbol).sliced(2));
                body.append('~').append(m_prices.at((i % 40 + m_round % 10) % 50)).append(m_middle);
                body.append(m_changes.at(i % 9)).append('~').append(m_rates.at(i % 9)).append(m_late);
                body.append(m_turnovers.at(i % 13)).append(m_tail);
            }
        } else {
            const QList<QByteArray> symbols = path.mid(path.indexOf('=') + 1).split(',');
            body.reserve(symbols.size() * 64);
            int i = 0;
            for (const QByteArray& symbol : symbols) {
                if (symbol.isEmpty())
                    continue;
                const double price = 5 + (++i % 40) * 0.5 + (m_round % 10) * 0.01;
                body += "var hq_str_" + symbol + "=\"gp,"
                    + QByteArray::number(price - 0.1, 'f', 2) + ',' + QByteArray::number(price - 0.2, 'f', 2) + ','
                    + QByteArray::number(price, 'f', 2) + ',' + QByteArray::number(price + 0.3, 'f', 2) + "\";\n";
            }
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-javascript; charset=GBK\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    int m_round = 0;
    // The pieces of a single quote written once: fields 4 to 30, 33 to 37
    // and 39 to 49 stay the same; the price (3), the change (31), the change
    // percent (32) and the turnover (38) come from these lists.
    static QByteArray figure(double v) { return QByteArray::number(v, 'f', 2); }
    static QByteArray fieldRun(int from, int to)
    {
        QByteArray run;
        for (int f = from; f <= to; ++f)
            run += '~' + figure(f + (f % 7) * 0.25);
        return run;
    }
    const QByteArray m_middle = fieldRun(4, 30) + '~';
    const QByteArray m_late = fieldRun(33, 37) + '~';
    const QByteArray m_tail = fieldRun(39, 49) + "\";\n";
    const QByteArrayList m_prices = [] {
        QByteArrayList l;
        for (int k = 0; k < 50; ++k)
            l << figure(5 + k * 0.5 + 0.01 * (k % 10));
        return l;
    }();
    const QByteArrayList m_changes = [] {
        QByteArrayList l;
        for (int k = 0; k < 9; ++k)
            l << figure((k - 4) * 0.05);
        return l;
    }();
    const QByteArrayList m_rates = [] {
        QByteArrayList l;
        for (int k = 0; k < 9; ++k)
            l << figure((k - 4) * 0.7);
        return l;
    }();
    const QByteArrayList m_turnovers = [] {
        QByteArrayList l;
        for (int k = 0; k < 13; ++k)
            l << figure(k * 0.11);
        return l;
    }();
};

// Runs pending events; returns the longest single pass, in ms.
double pump(int passes = 3)
{
    double longest = 0;
    for (int i = 0; i < passes; ++i) {
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        longest = std::max(longest, t.nsecsElapsed() / 1e6);
    }
    return longest;
}

bool waitFor(const std::function<bool()>& done, double* longestPass = nullptr)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 120000)
            return false;
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (longestPass)
            *longestPass = std::max(*longestPass, pass.nsecsElapsed() / 1e6);
    }
    return true;
}

// Takes the screen out of the window and frees it.
void dismiss(Window& window, ViewController* root)
{
    window.setRootViewController(nullptr);
    delete root;
    pump();
}

// Scrolls a scroll area from top to bottom in steps of half its height,
// drawing it after every step; the ms it took.
double scrollThrough(const std::function<double()>& maximum, const std::function<void(double)>& scrollTo,
                     QWidget* drawn, double step)
{
    QElapsedTimer t;
    t.start();
    const double end = maximum();
    for (double y = 0;; y = std::min(end, y + step)) {
        scrollTo(y);
        if (drawn->grab().isNull())
            std::exit(1);
        if (y >= end)
            break;
    }
    return t.nsecsElapsed() / 1e6;
}

// A floor of a quote reply: one prepared statement run for each of n rows,
// bind(statement, row) giving its values, in one transaction, from opening
// the database to closing it; the ms it took.
double writeFloor(const char* sql, int n, const std::function<void(sqlite3_stmt*, int)>& bind)
{
    QElapsedTimer t;
    t.start();
    sqlite3* db = openDatabase();
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    for (int i = 1; i <= n; ++i) {
        bind(s, i);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    exec(db, "COMMIT");
    sqlite3_close_v2(db);
    return t.nsecsElapsed() / 1e6;
}

// The floor of the quote apply: the same prices by one prepared update per
// holding in one transaction.
double writePricesFloor(int holdings, int round)
{
    return writeFloor("UPDATE t_position SET price = ?,assets = ? where symbol = ? and status = 'LIVE'", holdings,
                      [round](sqlite3_stmt* s, int i) {
                          const double price = 5 + (i % 40) * 0.5 + (round % 10) * 0.01;
                          sqlite3_bind_double(s, 1, price);
                          sqlite3_bind_double(s, 2, price * 100 * (1 + i % 9));
                          bindText(s, 3, symbolOf(i));
                      });
}

// The floor of a watchlist refresh: the same quotes by one prepared update
// per code in one transaction.
double writeWatchlistFloor(int codes, int round)
{
    return writeFloor("update ty_watchlist set price = ?, change_value = ?,float_rate = ?, price_flag = ?, "
                      "turnover_rate = ?, modified_date = ? where symbol_code = ? and status = 1",
                      codes, [round](sqlite3_stmt* s, int i) {
                          sqlite3_bind_double(s, 1, 5 + (i % 40) * 0.5 + (round % 10) * 0.01);
                          sqlite3_bind_double(s, 2, (i % 9 - 4) * 0.05);
                          sqlite3_bind_double(s, 3, (i % 9 - 4) * 0.7);
                          sqlite3_bind_int(s, 4, i % 9 >= 4 ? 1 : 0);
                          sqlite3_bind_double(s, 5, (i % 13) * 0.11);
                          sqlite3_bind_text(s, 6, "2014-01-02 09:31:00", -1, SQLITE_STATIC);
                          bindText(s, 7, symbolOf(i));
                      });
}

// The floor of the trade log's read: every undeleted trade in one query,
// each column read as the screen's records read it. Read from a trimmed heap
// like the screen's, which starts where resetPeak() hands the free memory
// back: on the heap an earlier step left, its pages would come already
// mapped, where the screen's fault in.
double readTradesFloor(int expected)
{
    malloc_trim(0);
    QElapsedTimer t;
    t.start();
    sqlite3* db = openDatabase();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "select * from t_transaction where is_deleted = 0", -1, &s, nullptr);
    int rows = 0;
    qint64 sink = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                sink += QString::fromUtf8(text, sqlite3_column_bytes(s, c)).size();
                break;
            }
            case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(s, c)); break;
            default: sink += sqlite3_column_int64(s, c); break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    if (rows != expected || sink == 0) {
        std::fprintf(stderr, "read %d trades, expected %d\n", rows, expected);
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e6;
}

// A plain Qt table of the trade log's rows (type, price, amount, date), the
// table's size, rows as high; scrolled the same way.
double plainTableScroll(int trades, const QSizeF& size)
{
    QStandardItemModel model(trades, 4);
    for (int j = 1; j <= trades; ++j) {
        model.setItem(j - 1, 0, new QStandardItem(j % 3 ? QStringLiteral("买入") : QStringLiteral("卖出")));
        model.setItem(j - 1, 1, new QStandardItem(QString::asprintf("%.2f", 5 + (j % 97) * 0.25)));
        model.setItem(j - 1, 2, new QStandardItem(QString::number(100 * (1 + j % 5))));
        model.setItem(j - 1, 3, new QStandardItem(QStringLiteral("2013-%1-%2").arg(1 + j % 12, 2, 10, QLatin1Char('0')).arg(1 + j % 28, 2, 10, QLatin1Char('0'))));
    }
    QTableView view;
    view.setModel(&model);
    view.resize(size.toSize());
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(44);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.horizontalHeader()->setDefaultSectionSize(int(size.width() / 4));
    view.show();
    pump();
    QScrollBar* bar = view.verticalScrollBar();
    return scrollThrough([bar] { return double(bar->maximum()); }, [bar](double y) { bar->setValue(int(y)); },
                         view.viewport(), size.height() / 2);
}

// The legend strip is scrolled by this many pages (or all it has).
constexpr int kLegendPages = 40;

struct Figures
{
    QList<double> homePaint, apply, applyPause, applyFloor, homeScroll;
    QList<double> logPaint, logFloor, logScroll, plainScroll;
    QList<double> palPaint, legendScroll;
    int legendSteps = 0;
    qint64 homeKiB = 0, logKiB = 0, palKiB = 0;
};

// A refresh asked for as a pull asks it: the ms from asking to the new
// figures drawn, the longest pass of the event loop meanwhile in *pause.
double timedRefresh(Window& window, const std::function<void()>& ask, const std::function<bool()>& shown,
                    double* pause, const char* failure)
{
    QElapsedTimer t;
    t.start();
    ask();
    if (!waitFor(shown, pause)) {
        std::fprintf(stderr, "%s\n", failure);
        std::exit(1);
    }
    window.snapshot();
    return t.nsecsElapsed() / 1e6;
}

void runHome(Window& window, const Size& size, Figures& f, int run)
{
    const qint64 before = resetPeak();
    QElapsedTimer t;
    t.start();
    auto* home = new SummaryViewController();
    auto* nav = new NavigationController(home);
    window.setRootViewController(nav);
    pump();
    window.snapshot();
    f.homePaint << t.nsecsElapsed() / 1e6;
    // The refresh of the showing brings the first reply.
    if (!waitFor([home] { return home->lastUpdateTime().isValid(); })) {
        std::fprintf(stderr, "no quote reply\n");
        std::exit(1);
    }
    pump();
    // One more reply, asked for as a pull does: the time from asking to the
    // new prices drawn, and the longest pause of the screen's thread.
    const QDateTime last = home->lastUpdateTime();
    // Every reply prices each holding anew; the list shows them once read back.
    const double shown = home->stocksArray().value(0).price();
    double pause = 0;
    // The reply's time stamp must differ from the last one's.
    QThread::msleep(2);
    f.apply << timedRefresh(
        window, [home] { home->reloadTableViewDataSourceAll(); },
        [home, last, shown] { return home->lastUpdateTime() != last && home->stocksArray().value(0).price() != shown; },
        &pause, "no second quote reply");
    f.applyPause << pause;
    pump();
    f.applyFloor << writePricesFloor(size.holdings, run);

    TableView* table = home->tableView();
    f.homeScroll << scrollThrough(
        [table] { return std::max(0.0, table->contentSize().height() - table->frame().height()); },
        [table](double y) { table->setContentOffset(QPointF(0, y)); }, table, table->frame().height() / 2);
    f.homeKiB = std::max(f.homeKiB, peakSince(before));
    dismiss(window, nav);
}

struct WatchlistFigures
{
    // ratio: each round's refresh over the floor measured right after it,
    // so that a machine's drift moves both sides of it alike.
    QList<double> openPause, refresh, refreshPause, floor, ratio;
};

void runWatchlist(Window& window, int codes, WatchlistFigures& f, int run)
{
    auto* screen = new TYWatchlistViewController();
    auto* nav = new NavigationController(screen);
    const auto priced = [screen] {
        return !screen->isLoading() && screen->arrayStocks().value(0).markectPrice() > 0;
    };
    // Opening: the screen is made, shown, and takes its first quotes.
    double openPause = 0;
    QElapsedTimer pass;
    pass.start();
    window.setRootViewController(nav);
    openPause = pass.nsecsElapsed() / 1e6;
    if (!waitFor(priced, &openPause) || screen->arrayStocks().size() != codes) {
        std::fprintf(stderr, "the watchlist took no quotes\n");
        std::exit(1);
    }
    pump();
    window.snapshot();
    f.openPause << openPause;
    // A refresh, asked for as a pull asks: from asking to the new prices drawn.
    const double shown = screen->arrayStocks().value(0).markectPrice();
    double pause = 0;
    f.refresh << timedRefresh(
        window, [screen] { screen->reloadTableViewDataSourceAll(); },
        [screen, shown] { return !screen->isLoading() && screen->arrayStocks().value(0).markectPrice() != shown; },
        &pause, "the watchlist's refresh brought no new quotes");
    f.refreshPause << pause;
    pump();
    f.floor << writeWatchlistFloor(codes, run);
    f.ratio << f.refresh.last() / f.floor.last();
    dismiss(window, nav);
}

void runTradeLog(Window& window, const Size& size, Figures& f)
{
    f.logFloor << readTradesFloor(size.trades);
    const qint64 before = resetPeak();
    QElapsedTimer t;
    t.start();
    auto* log = new TYTransLogViewController();
    auto* nav = new NavigationController(log);
    window.setRootViewController(nav);
    pump();
    window.snapshot();
    f.logPaint << t.nsecsElapsed() / 1e6;
    TableView* table = log->tableView();
    if (table->numberOfSections() != size.holdings) {
        std::fprintf(stderr, "the trade log shows %d sections\n", table->numberOfSections());
        std::exit(1);
    }
    f.logScroll << scrollThrough(
        [table] { return std::max(0.0, table->contentSize().height() - table->frame().height()); },
        [table](double y) { table->setContentOffset(QPointF(0, y)); }, table, table->frame().height() / 2);
    const QSizeF tableSize = table->frame().size();
    f.logKiB = std::max(f.logKiB, peakSince(before));
    dismiss(window, nav);
    f.plainScroll << plainTableScroll(size.trades, tableSize);
}

void runPal(Window& window, const Size& size, Figures& f)
{
    const qint64 before = resetPeak();
    QElapsedTimer t;
    t.start();
    auto* page = new TYPalViewController();
    auto* nav = new NavigationController(page);
    window.setRootViewController(nav);
    pump();
    // First paint: the donut drawn and its legend built.
    for (int i = 0; i < 1000 && page->firstRender(); ++i) {
        window.snapshot();
        pump(1);
    }
    window.snapshot();
    f.palPaint << t.nsecsElapsed() / 1e6;
    if (page->firstRender() || page->chartDataSource().size() != size.holdings) {
        std::fprintf(stderr, "the profit-and-loss page did not draw its donut\n");
        std::exit(1);
    }
    f.palKiB = std::max(f.palKiB, peakSince(before));
    // The legend strip page by page, as a swipe leaves it, the strip drawn
    // each time (what a scroll repaints; the donut above it stays).
    ScrollView* strip = page->legendScrollView();
    const double pageWidth = strip->frame().width();
    const int steps = std::min(kLegendPages, int(std::ceil(strip->maximumContentOffset().x() / pageWidth)));
    t.restart();
    for (int i = 1; i <= steps; ++i) {
        strip->setContentOffset(QPointF(std::min(i * pageWidth, strip->maximumContentOffset().x()), 0));
        if (strip->grab().isNull())
            std::exit(1);
    }
    f.legendScroll << t.nsecsElapsed() / 1e6;
    f.legendSteps = steps;
    // The return run on its own thread ends before the page goes.
    waitFor([page] { return page->totalRunsInFlight() == 0; });
    dismiss(window, nav);
}


// The leave of the profit-and-loss page: so many cash flows, one a day up to
// yesterday, the first a deposit, and a few holdings.
constexpr int kLeaveCashFlows = 50000;
constexpr int kLeaveHoldings = 10;
// Each round leaves at another point of the run: at its start, then later by
// an eighth of the whole total's time.
constexpr int kLeavePoints = 8;

void installCashFlows(const QString& templatePath, int count)
{
    installBook(templatePath, {kLeaveHoldings, 10 * kLeaveHoldings});
    sqlite3* db = openDatabase();
    exec(db, "BEGIN");
    exec(db, "delete from ty_cashflow");
    sqlite3_stmt* cs = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO ty_cashflow(cashflow_type,amount,currency,happen_date,remarks,modified_date,"
                       "created_date,status,total_assets) VALUES(?,?,1,?,'',?,?,1,0)",
                       -1, &cs, nullptr);
    const QDate first = QDate::currentDate().addDays(-count);
    for (int i = 0; i < count; ++i) {
        sqlite3_bind_int(cs, 1, i == 0 || i % 3 != 0 ? 1 : 2);
        sqlite3_bind_double(cs, 2, i == 0 ? 1e6 : 10 + (i * 37) % 900);
        bindText(cs, 3, first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")));
        sqlite3_bind_text(cs, 4, "2026-01-01 00:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(cs, 5, "2026-01-01 00:00:00", -1, SQLITE_STATIC);
        sqlite3_step(cs);
        sqlite3_reset(cs);
    }
    sqlite3_finalize(cs);
    exec(db, "COMMIT");
    sqlite3_close_v2(db);
}

struct LeaveFigures
{
    QList<double> leave, whole;
};

// The page shown, its total run started, then left after `after` ms: the ms
// from taking it out of the window to its being gone.
double timedLeave(Window& window, double after)
{
    auto* page = new TYPalViewController();
    auto* nav = new NavigationController(page);
    window.setRootViewController(nav);
    if (!waitFor([page] { return page->totalRunsInFlight() > 0; })) {
        std::fprintf(stderr, "the profit-and-loss page started no total\n");
        std::exit(1);
    }
    QThread::usleep(qint64(after * 1000));
    QElapsedTimer t;
    t.start();
    window.setRootViewController(nullptr);
    delete nav;
    const double ms = t.nsecsElapsed() / 1e6;
    pump();
    return ms;
}

void runLeave(Window& window, const QString& templatePath, int rounds, LeaveFigures& f)
{
    installCashFlows(templatePath, kLeaveCashFlows);
    for (int run = 0; run < rounds; ++run) {
        // The whole total, on this thread: what a leave waited for before.
        QElapsedTimer t;
        t.start();
        if (!TYPalViewController::calculateTotalResult()) {
            std::fprintf(stderr, "the total was not worked out\n");
            std::exit(1);
        }
        const double whole = t.nsecsElapsed() / 1e6;
        f.whole << whole;
        for (int point = 0; point < kLeavePoints; ++point)
            f.leave << timedLeave(window, whole * point / kLeavePoints);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A private documents and settings folder, so the benchmark never
    // touches a real installation.
    QTemporaryDir home;
    for (const char* sub : {"config", "data", "cache", "runtime"})
        QDir().mkpath(home.path() + QLatin1Char('/') + QLatin1String(sub));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + QStringLiteral("/runtime")).toUtf8());
    qputenv("TZ", "Asia/Shanghai");
    qputenv("QT_LOGGING_RULES", "tessaly.debug=false;tessaly.info=false");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    Clock::setInstantAnimations(true);
    // bench_screens [runs [watchlist|leave]]: medians of that many runs per
    // size; "watchlist" measures the watchlist alone, "leave" the leave of the
    // profit-and-loss page alone.
    const int kRuns = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kDefaultRuns;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();

    QuoteFeed feed;
    if (!feed.listen()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    qputenv("TESSALY_QUOTE_LIST_HOST", feed.host().toUtf8());
    qputenv("TESSALY_QUOTE_SINGLE_HOST", feed.host().toUtf8());
    // Nothing else may leave the machine.
    for (const char* other : {"TESSALY_SERVER", "TESSALY_SUGGEST_HOST", "TESSALY_MARKET_LIST_HOST"})
        qputenv(other, "http://127.0.0.1:9");

    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    const QString templatePath = home.path() + QStringLiteral("/template.sqlite");
    QFile::copy(databasePath(), templatePath);
    // A known user, online, past the home's coach mask.
    TYConfiguration::setUserId(3);
    UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
    UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("8523"));
    UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);

    Window window;
    window.makeKeyAndVisible();
    pump();

    std::printf("medians of %d runs; floors measured in the same run\n\n", kRuns);
    const auto leaveTable = [&] {
        LeaveFigures f;
        runLeave(window, templatePath, kRuns, f);
        std::printf("profit and loss left while its total is worked out, %d cash flows, %d leaves\n"
                    "%12s %12s %12s %7s\n",
                    kLeaveCashFlows, int(f.leave.size()), "leave ms", "longest ms", "total ms", "x");
        const double longest = *std::max_element(f.leave.cbegin(), f.leave.cend());
        std::printf("%12.1f %12.1f %12.1f %6.3fx\n", median(f.leave), longest, median(f.whole),
                    median(f.leave) / median(f.whole));
        std::printf("leave: the wait of the screen's thread; total: the whole total worked out on it\n\n");
        std::fflush(stdout);
    };
    if (only == QByteArrayLiteral("leave")) {
        leaveTable();
        return 0;
    }
    // The watchlist, each size printed as soon as it is measured.
    const QList<int> watchlistSizes = {100, 500, 2000};
    // A round takes milliseconds: more of them steady the medians.
    const int watchlistRuns = std::max(kRuns, 11);
    std::printf("watchlist: a refresh of its quotes, medians of %d rounds (longest: the worst round)\n"
                "%9s %11s %11s %7s %11s %11s %14s\n",
                watchlistRuns, "codes", "refresh ms", "floor ms", "x", "pause ms", "longest ms", "open pause ms");
    std::fflush(stdout);
    QList<WatchlistFigures> watchlists;
    for (int codes : watchlistSizes) {
        WatchlistFigures f;
        for (int run = 0; run < watchlistRuns; ++run) {
            installWatchlist(templatePath, codes);
            runWatchlist(window, codes, f, run);
        }
        std::printf("%9d %11.1f %11.1f %6.2fx %11.1f %11.1f %14.1f\n", codes, median(f.refresh), median(f.floor),
                    median(f.ratio), median(f.refreshPause),
                    *std::max_element(f.refreshPause.cbegin(), f.refreshPause.cend()), median(f.openPause));
        std::fflush(stdout);
        watchlists << f;
    }
    const double perCode500 = median(watchlists[1].refresh) / watchlistSizes[1];
    const double perCode2000 = median(watchlists[2].refresh) / watchlistSizes[2];
    const QList<double>& pauses500 = watchlists[1].refreshPause;
    const bool met = median(watchlists[1].ratio) <= 3
        && *std::max_element(pauses500.cbegin(), pauses500.cend()) <= 50;
    std::printf("time per code at 2,000 against 500: %.2fx (linear: about 1x)\n"
                "goal at 500: within 3x the floor and no pause over 50 ms: %s\n\n",
                perCode2000 / perCode500, met ? "met" : "not met");
    std::fflush(stdout);
    if (only == QByteArrayLiteral("watchlist"))
        return 0;

    const QList<Size> sizes = {{10, 100}, {100, 1000}, {1000, 10000}, {10000, 100000}};
    // The trade log's goals stop at 1,000 symbols and 10,000 trades.
    constexpr int kLogSizes = 3;
    QList<Figures> all;
    for (int i = 0; i < sizes.size(); ++i) {
        const Size& size = sizes[i];
        Figures f;
        for (int run = 0; run < kRuns; ++run) {
            installBook(templatePath, size);
            runHome(window, size, f, run);
            if (i < kLogSizes)
                runTradeLog(window, size, f);
            runPal(window, size, f);
        }
        all << f;
    }

    std::printf("holdings home\n%9s %12s %11s %11s %11s %7s %12s %10s\n", "holdings", "paint ms", "apply ms",
                "pause ms", "floor ms", "x", "scroll ms", "peak MiB");
    for (int i = 0; i < sizes.size(); ++i) {
        const Figures& f = all[i];
        std::printf("%9d %12.1f %11.1f %11.1f %11.1f %6.2fx %12.1f %10.1f\n", sizes[i].holdings, median(f.homePaint),
                    median(f.apply), median(f.applyPause), median(f.applyFloor), median(f.apply) / median(f.applyFloor),
                    median(f.homeScroll), f.homeKiB / 1024.0);
    }
    std::printf("goal at 1,000: apply within 3x the floor; no pause over 100 ms (at 10,000 too)\n\n");

    std::printf("trade log\n%9s %7s %10s %10s %7s %11s %10s %11s %10s %10s\n", "symbols", "trades", "paint ms",
                "floor ms", "x", "scroll ms", "us/row", "plain ms", "us/row", "peak MiB");
    for (int i = 0; i < kLogSizes; ++i) {
        const Figures& f = all[i];
        const int rows = sizes[i].trades;
        std::printf("%9d %7d %10.1f %10.1f %6.2fx %11.1f %10.1f %11.1f %10.1f %10.1f\n", sizes[i].holdings, rows,
                    median(f.logPaint), median(f.logFloor), median(f.logPaint) / median(f.logFloor),
                    median(f.logScroll), median(f.logScroll) * 1000 / rows, median(f.plainScroll),
                    median(f.plainScroll) * 1000 / rows, f.logKiB / 1024.0);
    }
    const double perRowSmall = median(all[1].logScroll) / sizes[1].trades;
    const double perRowLarge = median(all[2].logScroll) / sizes[2].trades;
    std::printf("scroll time per row at 10,000 against 1,000: %.2fx (goal <= 1.5x); "
                "paint at 10,000 within 3x the floor\n\n", perRowLarge / perRowSmall);

    std::printf("profit and loss\n%9s %12s %12s %10s %12s %14s %10s\n", "holdings", "paint ms", "us/holding",
                "peak MiB", "KiB/holding", "legend pages", "ms/page");
    for (int i = 0; i < sizes.size(); ++i) {
        const Figures& f = all[i];
        std::printf("%9d %12.1f %12.1f %10.1f %12.1f %14d %10.2f\n", sizes[i].holdings, median(f.palPaint),
                    median(f.palPaint) * 1000 / sizes[i].holdings, f.palKiB / 1024.0,
                    double(f.palKiB) / sizes[i].holdings, f.legendSteps,
                    f.legendSteps ? median(f.legendScroll) / f.legendSteps : 0.0);
    }
    const qsizetype last = sizes.size() - 1;
    std::printf("paint per holding at 10,000 against 1,000: %.2fx (goal <= 1.5x: it grows linearly)\n",
                (median(all[last].palPaint) / sizes[last].holdings) / (median(all[last - 1].palPaint) / sizes[last - 1].holdings));
    std::printf("goal: paint under 500 ms at 1,000 and under 1 s at 10,000, under 20 KiB per holding\n\n");
    leaveTable();
    std::printf("process peak resident memory %.1f MiB\n", statusKiB("VmHWM") / 1024.0);
    return 0;
}
