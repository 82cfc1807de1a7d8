// The data side of the home screen: the first-load tasks (the old data's
// import, the sign-in record, sharing and push), the holdings' quotes on
// every refresh and pull, and the Shanghai index.
#include "SummaryViewController.h"

#include "Analytics.h"
#include "TYAppServices.h"
#include "Application.h"
#include "Clock.h"
#include "HttpRequestOperation.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "TYCellStyle.h"
#include "TYConfiguration.h"
#include "TYDataBaseManager.h"
#include "TYFigureText.h"
#include "TYFormNumber.h"
#include "TYHttpService.h"
#include "TYJsonValue.h"
#include "TYSyncService.h"
#include "TYSyncOwed.h"
#include "TYUnansweredPost.h"
#include "TYNumberText.h"
#include "TYStockQuoteService.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"

#include <QJsonValue>
#include <QUrl>
#include <limits>

namespace {
const QString kLaunchOptionsKey = QStringLiteral("APP_LAUNCH_OPTIONS");
const QString kOldDataImportedKey = QStringLiteral("kTY_ODLDATA_IMPORTED");
const QString kUserIdKey = QStringLiteral("TY_KEY_USER_ID");
const QString kRemoteLogin = QStringLiteral("RemoteLogin");
const QString kImportOperation = QStringLiteral("MobileUserImportTransactions");
const QString kDataSync = QStringLiteral("DataSync");
const QString kSavePushInfo = QStringLiteral("MobileSavePushInfo");
} // namespace

void SummaryViewController::autoRefreshStockData()
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        // No quotes: the total and the chart stand on the last known prices.
        updateAssetsDisplay();
        redrawChart();
        showHud();
        return;
    }
    loadShanghaiStockExchangeDataToday();
    if (m_stocksArray.isEmpty()) {
        redrawChart();
        updateAssetsDisplay();
        return;
    }
    m_refreshHeaderView->setState(PullRefreshHeader::Loading);
    m_tableView->setContentInset(EdgeInsets{PullRefreshHeader::kLoadingInset, 0, 0, 0});
    m_tableView->setContentOffset(QPointF(0, -PullRefreshHeader::kLoadingInset), false);
    requestPositionQuotes(false);
}

void SummaryViewController::reloadTableViewDataSourceAll()
{
    m_reloading = true;
    reloadStockPrice();
}

void SummaryViewController::reloadStockPrice()
{
    QPointer<SummaryViewController> self(this);
    auto doneSoon = [this, self] {
        Clock::callAfter(0.01, this, [self] {
            if (self)
                self->doneLoadingTableViewData();
        });
    };
    if (!TessalyWidget::isNetworkStatusNormal()) {
        doneSoon();
        showHud();
        return;
    }
    loadShanghaiStockExchangeDataToday();
    if (m_stocksArray.isEmpty()) {
        redrawChart();
        updateAssetsDisplay();
        doneSoon();
        return;
    }
    Analytics::event(QStringLiteral("loadStockPrice"), {{QStringLiteral("positioning count"), int(m_stocksArray.size())}});
    requestPositionQuotes(true);
}

void SummaryViewController::requestPositionQuotes(bool pulled)
{
    const QString symbols = TYStockQuoteService::stockSymbolStringForInvests(m_stocksArray);
    auto* operation = new HttpRequestOperation(QUrl(TYStockQuoteService::quoteUrlStringWith(symbols, 0)), this);
    QPointer<SummaryViewController> self(this);
    operation->setCompletionBlock(
        [self, pulled](HttpRequestOperation*, const QString& text) {
            if (!self)
                return;
            self->m_lastUpdateTime = Clock::now();
            if (pulled)
                self->doneLoadingTableViewData();
            // The prices are written in this pass of the event loop and read
            // back in the next: on a book of ten thousand holdings the two in
            // one pass held the screen for over 100 ms.
            TYStockQuoteService::applyQuoteReply(
                text, self, &TYStockQuoteService::updatePositionWithQuoteContent,
                [self, pulled](TYDatabase* written) {
                    if (!self)
                        return;
                    self->showPositionQuotes(written);
                    self->updateAssetsDisplay();
                    self->redrawChart();
                    if (!pulled)
                        self->resetTableInset();
                });
        },
        [self, pulled](HttpRequestOperation*, const QString& error) {
            if (!self)
                return;
            tyLog(QStringLiteral("\nerror msg: %1").arg(error));
            // The total and the chart still stand on the last known prices,
            // a holding that came by a synchronisation since included.
            self->updateAssetsDisplay();
            self->redrawChart();
            if (pulled)
                self->doneLoadingTableViewData();
            else
                self->resetTableInset();
        });
    operation->start();
}

void SummaryViewController::showPositionQuotes(TYDatabase* written)
{
    // The list is read back on the connection that wrote the prices: a
    // second connection read the schema afresh, and opening and closing it
    // made and removed the write-ahead log's files once more.
    m_quoteConnection = written;
    loadDataSource();
    m_quoteConnection = nullptr;
}

void SummaryViewController::resetTableInset()
{
    if (m_refreshHeaderView)
        m_refreshHeaderView->dataSourceDidFinishLoading(m_tableView);
    if (!m_tableView)
        return;
    m_tableView->setContentInset(EdgeInsets{});
    m_tableView->setContentOffset(QPointF(0, 0), false);
}

void SummaryViewController::doneLoadingTableViewData()
{
    m_reloading = false;
    if (m_refreshHeaderView)
        m_refreshHeaderView->dataSourceDidFinishLoading(m_tableView);
}

void SummaryViewController::loadShanghaiStockExchangeDataToday()
{
    tyLog(QStringLiteral("获取最新上证指数"));
    auto* operation = new HttpRequestOperation(QUrl(TYStockQuoteService::quoteUrlStringWith(kIndexSymbol, 0)), this);
    QPointer<SummaryViewController> self(this);
    operation->setCompletionBlock(
        [self](HttpRequestOperation*, const QString& text) {
            if (self)
                self->applyIndexReply(text);
        },
        [self](HttpRequestOperation*, const QString& error) {
            if (!self)
                return;
            tyLog(QStringLiteral("error msg: %1").arg(error));
            self->doneLoadingTableViewData();
        });
    operation->start();
}

void SummaryViewController::applyIndexReply(const QString& text)
{
    QStringList pieces = text.split(QLatin1Char(';'));
    pieces.removeLast();
    for (const QString& piece : pieces) {
        QString quote = piece.split(QLatin1Char('=')).last();
        quote.remove(QLatin1Char('"'));
        const QStringList fields = quote.split(QLatin1Char(','));
        if (fields.size() < 4)
            continue;
        const double base = TYNumberText::doubleValue(fields[2]);
        double shown = TYNumberText::doubleValue(fields[3]);
        if (shown == 0)
            shown = base;
        if (TYNumberText::doubleValue(fields[1]) == 0)
            shown = base;
        // No index stands below zero: such a piece is no quote, and the
        // header keeps what it showed, as for a failed request.
        if (shown < 0 || base < 0)
            continue;
        m_shIndexLabel->setText(TYFigureText::fixed(shown, 2));
        // A change that rounds to zero is no fall; one that cannot be shown
        // points nowhere.
        const TYFigureText::Tone tone = TYFigureText::shown(shown) ? TYFigureText::tone(shown - base, 2)
                                                                   : TYFigureText::Tone::Missing;
        m_shIndexIndicator->setHidden(tone == TYFigureText::Tone::Missing);
        m_shIndexIndicator->setImage(TYCellStyle::arrowFor(tone));
    }
}

void SummaryViewController::refreshHeaderDidTriggerRefresh(PullRefreshHeader*)
{
    reloadTableViewDataSourceAll();
}

bool SummaryViewController::refreshHeaderDataSourceIsLoading(PullRefreshHeader*)
{
    return m_reloading;
}

QDateTime SummaryViewController::refreshHeaderDataSourceLastUpdated(PullRefreshHeader*)
{
    return m_lastUpdateTime;
}

// ---- first-load tasks ---------------------------------------------------------------------

void SummaryViewController::runFirstLoadTasks()
{
    if (!UserDefaults::boolValue(kOldDataImportedKey))
        importOldData();
    if (!UserDefaults::contains(kUserIdKey)) {
        auto* service = new TYHttpService();
        service->setDelegate(this);
        service->sendRequest(kTYServiceURL(), kRemoteLogin, QStringLiteral("tessaly"), TYConfiguration::getToken(), 3.0);
    }
    initShareService();
    initPushService(Application::sharedApplication(), UserDefaults::value(kLaunchOptionsKey).toMap());
}

namespace {
void showImportProgress(View* view)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(ProgressHUD::Indeterminate);
    hud->setLabelText(QStringLiteral("导入老版本app的数据"));
}
} // namespace

void SummaryViewController::importOldData()
{
    // The server may have stored the upload whose answer was lost: posting
    // it again would store the older book twice.
    if (TYUnansweredPost(TYUnansweredPost::kImport).isOpen()) {
        m_importCheckDue = true;
        showImportProgress(view());
        TYSyncService::sendDataSyncRequestWithDelegate(this);
        return;
    }
    if (TYDataBaseManager::performDataImportTask(this))
        showImportProgress(view());
}

void SummaryViewController::finishImportCheck()
{
    m_importCheckDue = false;
    TYUnansweredPost upload(TYUnansweredPost::kImport);
    const std::optional<TYUnansweredPost::Open> looked = upload.open();
    const bool stored = looked && looked->booked;
    if (looked)
        upload.settle(looked->key);
    if (stored) {
        UserDefaults::setBool(kOldDataImportedKey, true);
        UserDefaults::synchronize();
        return;
    }
    if (TYDataBaseManager::performDataImportTask(this))
        showImportProgress(view());
}

void SummaryViewController::syncWhileTheBookMayLackATrade()
{
    // The upload's own check syncs already. An open post that a sync has
    // already brought into the book stays open for the next save's check
    // (which tells the user it was booked), but needs no more syncs.
    const std::optional<TYUnansweredPost::Open> post = TYUnansweredPost(TYUnansweredPost::kAddTrans).open();
    const bool postMayBeMissing = post && !post->booked;
    if (m_importCheckDue || (!postMayBeMissing && !TYSyncOwed::isSyncDue()))
        return;
    if (!TessalyWidget::isNetworkStatusNormal())
        return;
    TYSyncService::sendDataSyncRequestWithDelegate(this);
}

void SummaryViewController::initShareService()
{
    TYAppServices::initShareService();
}

void SummaryViewController::initPushService(Application* application, const QVariantMap& launchOptions)
{
    TYAppServices::initPushService(application, launchOptions);
}

void SummaryViewController::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                                const QString& operation, bool success)
{
    if (operation == kImportOperation)
        TYUnansweredPost(TYUnansweredPost::kImport).postReplied(service);
    if (!success) {
        // Nothing tells whether the upload is stored: the next launch looks again.
        if (operation == kDataSync)
            m_importCheckDue = false;
        showTimedText(LocalizedStrings::localizedString(returnCode));
        return;
    }
    if (operation == kSavePushInfo) {
        UserDefaults::setBool(TYAppServices::kPushInfoSavedKey, true);
        UserDefaults::synchronize();
    }
    if (operation == kImportOperation) {
        UserDefaults::setBool(kOldDataImportedKey, true);
        UserDefaults::synchronize();
        if (!TessalyWidget::isNetworkStatusNormal()) {
            showHud();
            return;
        }
        TYSyncService::sendDataSyncRequestWithDelegate(this);
    }
    if (operation == kDataSync) {
        ProgressHUD::hideAllHUDsForView(view(), true);
        QPointer<SummaryViewController> self(this);
        const bool applied = TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service), [self] {
            if (self)
                self->showTheBook();
        });
        if (m_importCheckDue) {
            // A reply that could not be written tells nothing: the next launch looks again.
            if (applied)
                finishImportCheck();
            else
                m_importCheckDue = false;
        }
        autoRefreshStockData();
    }
    if (operation == kRemoteLogin)
        storeRemoteLogin(returnCode);
}

void SummaryViewController::showTheBook()
{
    configMask();
    loadDataSource();
    updateAssetsDisplay();
    redrawChart();
}

void SummaryViewController::storeRemoteLogin(const QString& returnCode)
{
    const QJsonValue reply = TYSyncService::parseResponseString(returnCode);
    const QJsonValue displayName = reply[QLatin1String("displayName")];
    const QJsonValue name = displayName.isUndefined() || displayName.isNull() ? reply[QLatin1String("userName")] : displayName;
    TYConfiguration::setUserNickName(name.isString() ? name.toString() : QString());
    // Without an id of its own the user would be stored as user 0, asked
    // for again never, and every chat query would go out for user 0.
    // One that cannot be read exactly would be another user's.
    const qint64 userId = TYJsonValue::wholeMember(reply, u"userId").value_or(0);
    if (userId > 0) {
        TYConfiguration::setUserId(userId);
        // A post that went out before this reply, the older book's upload
        // above all, was kept under user 0; from now on it is looked for
        // and settled under this id.
        TYUnansweredPost::keepUnderUser(userId);
    } else {
        tyLog(QStringLiteral("RemoteLogin: no user id in the reply; asked again at the next load"));
    }
}

void SummaryViewController::showTimedText(const QString& text)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(text);
    QPointer<SummaryViewController> self(this);
    Clock::callAfter(1.0, this, [self] {
        if (self)
            ProgressHUD::hideAllHUDsForView(self->view(), true);
    });
}
