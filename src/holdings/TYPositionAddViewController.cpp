/*
 * Runs the form that records a purchase and carries it through two server steps. A tap on Save
 * judges the typed figures, posts the trade as JSON and, once that is accepted, asks for a
 * synchronisation of the book; the form closes when the synchronised data has been applied.
 * m_tradeAccepted separates the two steps: after it is set, a further tap repeats only the
 * synchronisation. The security type and stock have to be set before the form is used, as the
 * layout, the default fees and the trade itself are derived from them.
 */
#include "TYPositionAddViewController.h"

#include "Analytics.h"
#include "Clock.h"
#include "SummaryViewController.h"
#include "TYFormNumber.h"
#include "TYInvestmentService.h"
#include "TYPositionService.h"
#include "TYSyncService.h"
#include "TYTradeFeeDefaults.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "UserDefaults.h"

const QString TYPositionAddViewController::kPageName = QStringLiteral("添加持仓界面");

namespace {
const QString kAddTrans = QStringLiteral("MobileUserAddTrans");
const QString kDataSync = QStringLiteral("DataSync");
} // namespace

TYPositionAddViewController::TYPositionAddViewController(const QString& nibName, QObject* parent)
    : TYTradeFormViewController(nibName, kPageName, parent)
{
    setTitle(QStringLiteral("买入"));
    m_offSet = 0;
}

SummaryViewController* TYPositionAddViewController::father() const
{
    return m_father;
}

void TYPositionAddViewController::setFather(SummaryViewController* father)
{
    m_father = father;
}

void TYPositionAddViewController::viewDidLoad()
{
    configSubViews();
}

void TYPositionAddViewController::configSubViews()
{
    observeKeyboard();
    if (m_securityType == 1)
        m_offSet = 4;
    // The order of these titles fixes the row numbers that accessoryForRow and valueForRow switch
    // on, from 0 for the date to 9 for the stop price. Adding or moving a title means changing
    // both methods.
    configTableView({QStringLiteral("交易日期"), QStringLiteral("名称"), QStringLiteral("股票代码"),
                     QStringLiteral("数量"), QStringLiteral("买入价格"), QStringLiteral("手续费"),
                     QStringLiteral("过户费"), QStringLiteral("印花税"), QStringLiteral("目标价"),
                     QStringLiteral("止损价")});
    buildFields({21, 21, 21,
                 {QString(), QStringLiteral("输入价格"), QStringLiteral("印花税"), QStringLiteral("佣金"),
                  QStringLiteral("转让费"), QStringLiteral("止损价格"), QStringLiteral("目标价格")}});
    // Written after buildFields, which sets up the text fields; the quantity starts with the value
    // the form was opened with.
    m_amountTextFiled->setText(QString::asprintf("%d", m_quantity));
    configDateRow(TessalyWidget::stringFromDate(Clock::now(), kTimeStyle));
}

// Rows 1 and 2 have no input of their own and return null; valueForRow supplies their text from
// the chosen stock.
View* TYPositionAddViewController::accessoryForRow(int row) const
{
    switch (row) {
    case 0: return m_dateTextContainerView;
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

QString TYPositionAddViewController::valueForRow(int row) const
{
    if (row == 1)
        return m_stock.value(QStringLiteral("name")).toString();
    // The shortened symbol is for display only. The trade is built from m_stock, which keeps the
    // full one.
    if (row == 2)
        return TessalyWidget::shortSymbol(m_stock.value(QStringLiteral("symbol")).toString());
    return {};
}

// Works out default fees, target and stop from the quantity and price as they are typed at this
// moment. The five fields are passed in the order of rows 5 to 9.
void TYPositionAddViewController::updateCommissionDisplay()
{
    TYTradeFeeDefaults::apply(TYTradeFeeDefaults::addPositionRun(m_amountTextFiled->text(), m_priceTextFiled->text(),
                                                                 m_stock.value(QStringLiteral("symbol")).toString(),
                                                                 m_securityType),
                              m_commissionTextFiled, m_changeFeeTextFiled, m_taxTextFiled, m_earnPointTextFiled,
                              m_cutPointTextFiled);
}

void TYPositionAddViewController::handleRightBarButtonItemTapped()
{
    // The trade is already booked but the form is still open, for instance because the network
    // went away before the synchronisation. The form is turned into JSON again and compared with
    // what was posted: a quantity changed from 100 to 200 makes the texts differ and brings up the
    // notice, and the synchronisation goes ahead either way.
    if (m_tradeAccepted) {
        setSaveEnabled(false);
        // Posting again would book the trade twice; what changed since it
        // was accepted is not sent, and the user hears so.
        if (tradeText(TYFormNumber::leadingInteger(m_amountTextFiled->text())) != m_postedTrade)
            tellTradeKeptAsFirstSent();
        if (stopWhenOffline())
            return;
        showSpinner();
        requestSync();
        return;
    }
    // Judged while Save is still enabled, so a refused entry can be corrected and saved again. The
    // text returned is the very one that is posted below.
    const std::optional<QString> typed = judgedTrade();
    if (!typed)
        return;
    // Disabled before anything is sent, so that a second tap cannot post the same trade while the
    // first is under way.
    setSaveEnabled(false);
    for (TextField* field : {m_amountTextFiled.data(), m_priceTextFiled.data(), m_commissionTextFiled.data(),
                             m_changeFeeTextFiled.data(), m_taxTextFiled.data(), m_earnPointTextFiled.data(),
                             m_cutPointTextFiled.data()})
        if (field->isFirstResponder())
            field->resignFirstResponder();
    // Before the network test: the first real entry ends the demo even when
    // it cannot be posted yet.
    if (TessalyWidget::shouldRemoveFakePositioning())
        retireDemoRows();
    if (stopWhenOffline())
        return;
    saveNewTrade(*typed);
    Analytics::event(QStringLiteral("userAddPositioning"),
                     {{QStringLiteral("positioning count"), TYFormNumber::leadingInteger(m_amountTextFiled->text())}});
}

// Returns the trade as JSON, or nothing after telling the user why. The checks run in a fixed
// order and stop at the first refusal: quantity, price, the remaining figures, and last the
// holding that the purchase would add to.
std::optional<QString> TYPositionAddViewController::judgedTrade()
{
    // Shows the reason for a refusal and moves the input focus to the field concerned, but only
    // when the refusal has shown set.
    const auto refuse = [this](const FigureRefusal& refused) {
        if (refused.shown && !refused.field->isFirstResponder())
            refused.field->becomeFirstResponder();
        showTimedText(view(), refused.text);
        return std::nullopt;
    };
    // Past the bound, the quantity and the price read as none: each is
    // refused as what it is before it is refused as missing.
    if (const auto refused = typedBeyondBound(m_amountTextFiled))
        return refuse(*refused);
    const QString quantityText = m_amountTextFiled->text();
    const qint32 quantity = TYFormNumber::leadingInteger(quantityText);
    // A negative quantity is refused like zero: it would book a sale.
    if (quantityText.isEmpty() || quantity <= 0) {
        if (!m_amountTextFiled->isFirstResponder())
            m_amountTextFiled->becomeFirstResponder();
        showTimedText(view(), QStringLiteral("持股数量不能为0"));
        return std::nullopt;
    }
    if (const auto refused = typedBeyondBound(m_priceTextFiled))
        return refuse(*refused);
    const QString priceText = m_priceTextFiled->text();
    if (priceText.isEmpty() || TYFormNumber::leadingDecimal(priceText) <= 0) {
        if (!m_priceTextFiled->isFirstResponder())
            m_priceTextFiled->becomeFirstResponder();
        showTimedText(view(), QStringLiteral("价格不能为0"));
        return std::nullopt;
    }
    auto refused = figureBeyondBound(quantity);
    if (!refused) {
        // The server adds a buy to the open holding of its symbol, as the
        // trade books it: a fund picked as "sz160106" is held as "of160106".
        const std::optional<TYPositionEntity> open =
            TYPositionService::positionWithSymbol(trade(quantity).symbol(), QStringLiteral("LIVE"));
        // The pointer refers to the local optional and is valid only during this call. It is null
        // when no live holding of the symbol exists.
        refused = holdingBeyondBound(quantity, open ? &*open : nullptr, nullptr);
    }
    if (refused)
        return refuse(*refused);
    return tradeText(quantity);
}

// The rows are removed before the flag is set: if the run stops in between, the flag is still
// unset, and no demo rows are left behind a flag that says they are gone.
void TYPositionAddViewController::retireDemoRows()
{
    TYInvestmentService::removeFakePositioning();
    UserDefaults::setBool(TessalyWidget::kFakeRemovedKey, true);
    UserDefaults::setValue(TessalyWidget::kFakeRemovedDateKey,
                           TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyyMMdd")));
    UserDefaults::synchronize();
}

// Builds the trade from the fields as they stand and changes nothing, so it can be called just to
// learn the symbol a purchase will be booked under.
TYTransactionEntity TYPositionAddViewController::trade(qint32 quantity) const
{
    const auto number = [](const TextField* field) { return TYFormNumber::leadingDecimal(field->text()); };
    // The figures after the price run from the stop back to the commission, the reverse of the
    // table's rows 9 to 5. They are all doubles, so two swapped arguments would compile without
    // complaint and book a wrong trade.
    return TYSyncService::wrapTransactionEntityInvestScope(
        m_stock, m_securityType, quantity, number(m_priceTextFiled), number(m_cutPointTextFiled),
        number(m_earnPointTextFiled), number(m_taxTextFiled), number(m_changeFeeTextFiled),
        number(m_commissionTextFiled), QStringLiteral("BUY"), m_dateLabel->text(), remarkText());
}

// Used both for posting and for the later comparison with m_postedTrade; the two texts can only be
// compared because they come from the same conversion.
QString TYPositionAddViewController::tradeText(qint32 quantity) const
{
    return TYSyncService::convertEntity2JSON(trade(quantity));
}

// Receives the answers to both requests and tells them apart by operation. The check for an
// unanswered trade gets the first look, and failures of either request are dealt with before the
// success branches.
void TYPositionAddViewController::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                                       const QString& operation, bool success)
{
    if (answerUnansweredCheck(service, returnCode, operation, success))
        return;
    if (!success) {
        answerFailedSave(returnCode);
        return;
    }
    if (operation == kAddTrans) {
        // Set before the network test: if the synchronisation cannot be sent now, the next tap on
        // Save still knows that the trade must not be posted again.
        m_tradeAccepted = true;
        if (stopWhenOffline())
            return;
        // The spinner stays while the book is synchronised.
        requestSync();
    } else if (operation == kDataSync) {
        hideHudForError(view());
        if (stopWhenOffline())
            return;
        // On success returnCode holds the answer to be applied, and it is passed on with the
        // request it belongs to. The form is closed only after that, so the page underneath finds
        // the updated book.
        TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service));
        popForm();
    }
}
