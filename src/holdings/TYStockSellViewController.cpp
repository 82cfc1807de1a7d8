#include "TYStockSellViewController.h"

#include "Analytics.h"
#include "Clock.h"
#include "NavigationController.h"
#include "NavigationBar.h"
#include "SegmentedControl.h"
#include "TableView.h"
#include "NavigationItem.h"
#include "TYCashFlowCell.h"
#include "TYFormNumber.h"
#include "TYPositionService.h"
#include "TYSyncService.h"
#include "TYTradeFeeDefaults.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "Log.h"

#include <algorithm>

const QString TYStockSellViewController::kPageName = QStringLiteral("卖出持仓界面");
const QString TYStockSellViewController::kNoHoldingText = QStringLiteral("该持仓已不存在，无法记录交易");
const QString TYStockSellViewController::kClosedHoldingText = QStringLiteral("该持仓已清仓，请在首页新建持仓");

namespace {
const QString kAddTrans = QStringLiteral("MobileUserAddTrans");
const QString kDataSync = QStringLiteral("DataSync");
} // namespace

TYStockSellViewController::TYStockSellViewController(const QString& nibName, QObject* parent)
    : TYTradeFormViewController(nibName, kPageName, parent)
{
    m_offSet = 0;
}

TYStockSellViewController::~TYStockSellViewController()
{
    if (m_typeSegment && !m_typeSegment->parentWidget())
        delete m_typeSegment.data();
}

void TYStockSellViewController::viewDidLoad()
{
    loadDataSource();
    configSubViews();
}

void TYStockSellViewController::loadDataSource()
{
    if (const auto found = TYPositionService::positionWithPosId(m_posId)) {
        m_position = *found;
    } else {
        // Nothing can be traded on a holding the book no longer has.
        m_position = TYPositionEntity();
        tyLog(QStringLiteral("no holding with pos_id %1 to trade").arg(m_posId));
    }
}

void TYStockSellViewController::bookSynced()
{
    // A trade the sync brought changed the holding: a sale of shares it no
    // longer holds must be refused as any other.
    followTheBook();
}

void TYStockSellViewController::followTheBook()
{
    loadDataSource();
    // Only the held quantity's row: a reload would take the keyboard from
    // the field being typed in.
    if (!m_tableView)
        return;
    if (auto* cell = qobject_cast<TYCashFlowCell*>(m_tableView->cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0))))
        cell->dateLabel()->setText(valueForRow(1));
}

bool TYStockSellViewController::isStock() const
{
    return m_position.security_type() == QLatin1String("STOCK");
}

void TYStockSellViewController::configSubViews()
{
    configNavTitle(m_position.name(), m_position.symbol());
    m_typeSegment = makeTypeSegment();
    m_typeSegment->addTarget(this, [this] { typeSegmentChanged(); }, Control::ValueChanged);
    if (m_position.security_type() == QLatin1String("FUND"))
        m_offSet = 4;
    observeKeyboard();
    configTableView({QStringLiteral("日期"), QStringLiteral("持仓数量"), QStringLiteral("交易类型"),
                     QStringLiteral("交易数量"), QStringLiteral("交易价格"), QStringLiteral("佣金"),
                     QStringLiteral("过户费"), QStringLiteral("印花税"), QStringLiteral("目标价"),
                     QStringLiteral("止损价")});
    buildFields({20, 20, 21,
                 {QStringLiteral("输入股数"), QStringLiteral("输入价格"), QStringLiteral("输入印花税"),
                  QStringLiteral("输入佣金"), QStringLiteral("输入转让费"), QStringLiteral("输入止损价格"),
                  QStringLiteral("输入目标价格")}});
    configDateRow(TessalyWidget::stringFromDate(Clock::now(), kTimeStyle));
}

View* TYStockSellViewController::accessoryForRow(int row) const
{
    switch (row) {
    case 0: return m_dateTextContainerView;
    case 2: return m_typeSegment;
    case 3: return m_amountTextFiled;
    case 4: return m_priceTextFiled;
    case 5: return m_commissionTextFiled;
    case 6: return m_changeFeeTextFiled;
    case 7: return m_taxTextFiled;
    case 8: return m_earnPointTextFiled;
    case 9: return m_cutPointTextFiled;
    default: return nullptr;
    }
}

QString TYStockSellViewController::valueForRow(int row) const
{
    return row == 1 ? QString::number(m_position.amount()) : QString();
}

QString TYStockSellViewController::tradeType() const
{
    return m_typeSegment && m_typeSegment->selectedSegmentIndex() == 1 ? QStringLiteral("SELL")
                                                                       : QStringLiteral("BUY");
}

void TYStockSellViewController::updateCommissionDisplay()
{
    TYTradeFeeDefaults::apply(TYTradeFeeDefaults::fullRun(m_amountTextFiled->text(), m_priceTextFiled->text(),
                                                          m_position.security_type(), m_position.symbol(),
                                                          tradeType()),
                              m_commissionTextFiled, m_changeFeeTextFiled, m_taxTextFiled, m_earnPointTextFiled,
                              m_cutPointTextFiled);
}

void TYStockSellViewController::typeSegmentChanged()
{
    // A fund has no stamp tax, target or stop-loss: the switch only decides
    // what is posted.
    if (!isStock())
        return;
    const QString type = tradeType();
    TYTradeFeeDefaults::apply(TYTradeFeeDefaults::tradeTypeSwitch(m_amountTextFiled->text(), m_priceTextFiled->text(), type),
                              nullptr, nullptr, m_taxTextFiled, m_earnPointTextFiled, m_cutPointTextFiled);
    m_offSet = type == QLatin1String("SELL") ? 2 : 0;
    m_tableView->reloadData();
}

void TYStockSellViewController::showNavigationBarText(const QString& text)
{
    NavigationController* nav = navigationController();
    showTimedText(nav ? static_cast<View*>(nav->navigationBar()) : view(), text);
}

void TYStockSellViewController::handleRightBarButtonItemTapped()
{
    if (m_tradeAccepted) {
        setSaveEnabled(false);
        // Posting again would book the trade twice; what changed since it
        // was accepted is not sent, and the user hears so.
        if (tradeText(TYFormNumber::leadingInteger(m_amountTextFiled->text())) != m_postedTrade)
            tellTradeKeptAsFirstSent();
        if (stopWhenOffline())
            return;
        requestSync();
        return;
    }
    const std::optional<QString> trade = judgedTrade();
    if (!trade)
        return;
    const qint32 quantity = TYFormNumber::leadingInteger(m_amountTextFiled->text());
    const double price = TYFormNumber::leadingDecimal(m_priceTextFiled->text());
    Analytics::event(tradeType() == QLatin1String("SELL") ? QStringLiteral("sellStockInTransactionView")
                                                          : QStringLiteral("buyStockInTransactionView"),
                     {{QStringLiteral("amount"), quantity},
                      // Cut toward zero; a price past 64 bits is held at their end.
                      {QStringLiteral("price"), qint64(std::min(price, 9.0e18))}});
    setSaveEnabled(false);
    for (TextField* field : {m_amountTextFiled.data(), m_priceTextFiled.data()})
        if (field->isFirstResponder())
            field->resignFirstResponder();
    if (stopWhenOffline())
        return;
    saveNewTrade(*trade);
}

std::optional<QString> TYStockSellViewController::judgedTrade()
{
    // Against the holding as the book holds it at the save: a sync written
    // since the form opened (the page's catch-up, another screen's) may
    // have brought a sale or a buy that the form's copy lacks.
    followTheBook();
    // The holding went from the store after the opener handed it over (a
    // sync removed it): a trade without its symbol and name would book
    // nothing the user could find again.
    if (m_position.symbol().isEmpty()) {
        showNavigationBarText(kNoHoldingText);
        return std::nullopt;
    }
    // The server books a buy into a closed holding as a new one, which the
    // page the user returns to never lists; a sale has nothing to sell.
    if (m_position.status() != QLatin1String("LIVE")) {
        showNavigationBarText(kClosedHoldingText);
        return std::nullopt;
    }
    const auto refuse = [this](const FigureRefusal& refused) {
        if (refused.shown && !refused.field->isFirstResponder())
            refused.field->becomeFirstResponder();
        showNavigationBarText(refused.text);
        return std::nullopt;
    };
    // Past the bound, the quantity and the price read as none: each is
    // refused as what it is before it is refused as missing.
    if (const auto refused = typedBeyondBound(m_amountTextFiled))
        return refuse(*refused);
    const QString quantityText = m_amountTextFiled->text();
    const qint32 quantity = TYFormNumber::leadingInteger(quantityText);
    const bool sell = tradeType() == QLatin1String("SELL");
    // A negative quantity is refused like zero: it would book the opposite trade.
    if (quantityText.isEmpty() || quantity <= 0 || (sell && quantity > m_position.amount())) {
        if (!m_amountTextFiled->isFirstResponder())
            m_amountTextFiled->becomeFirstResponder();
        showNavigationBarText(QStringLiteral("交易数量输入有误"));
        return std::nullopt;
    }
    if (const auto refused = typedBeyondBound(m_priceTextFiled))
        return refuse(*refused);
    const QString priceText = m_priceTextFiled->text();
    const double price = TYFormNumber::leadingDecimal(priceText);
    if (priceText.isEmpty() || price <= 0) {
        if (!m_priceTextFiled->isFirstResponder())
            m_priceTextFiled->becomeFirstResponder();
        showNavigationBarText(QStringLiteral("价格不能为0"));
        return std::nullopt;
    }
    auto refused = figureBeyondBound(quantity);
    // A sale only makes its holding smaller, but it books a profit.
    if (!refused)
        refused = sell ? saleProfitBeyondBound(quantity, m_position, nullptr)
                       : holdingBeyondBound(quantity, &m_position, nullptr);
    if (refused)
        return refuse(*refused);
    return tradeText(quantity);
}

QString TYStockSellViewController::tradeText(qint32 quantity) const
{
    const auto number = [](const TextField* field) { return TYFormNumber::leadingDecimal(field->text()); };
    const TYTransactionEntity trade = TYSyncService::wrapTransactionEntitySymbol(
        m_position.name(), m_position.symbol(), m_position.security_type(), quantity, number(m_priceTextFiled),
        number(m_cutPointTextFiled), number(m_earnPointTextFiled), number(m_taxTextFiled),
        number(m_changeFeeTextFiled), number(m_commissionTextFiled), tradeType(), m_dateLabel->text(), remarkText());
    return TYSyncService::convertEntity2JSON(trade);
}

void TYStockSellViewController::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                                     const QString& operation, bool success)
{
    if (answerUnansweredCheck(service, returnCode, operation, success))
        return;
    if (!success) {
        answerFailedSave(returnCode);
        return;
    }
    if (operation == kAddTrans) {
        m_tradeAccepted = true;
        if (stopWhenOffline())
            return;
        hideHudForError(view());
        requestSync();
    } else if (operation == kDataSync) {
        TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service));
        setSaveEnabled(true);
        popForm();
    }
}
