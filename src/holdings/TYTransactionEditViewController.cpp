#include "TYTransactionEditViewController.h"

#include "Analytics.h"
#include "Clock.h"
#include "SegmentedControl.h"
#include "TYConfiguration.h"
#include "TYFigureText.h"
#include "TYFormNumber.h"
#include "TYHttpService.h"
#include "TYPositionService.h"
#include "TYSyncService.h"
#include "TYTradeChangeAnswer.h"
#include "TYTradeFeeDefaults.h"
#include "TYTransactionService.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "PlaceholderTextView.h"
#include "Label.h"
#include "ProgressHUD.h"
#include "TYFormPieces.h"

const QString TYTransactionEditViewController::kPageName = QStringLiteral("交易日志日志修改界面");
const QString TYTransactionEditViewController::kTradeUpdatedText = QStringLiteral("这笔交易已有新的修改，请核对后再保存");
const QString TYTransactionEditViewController::kTradeGoneText = QStringLiteral("这笔交易已被删除，修改无法保存");

namespace {
const QString kUpdateTrans = QStringLiteral("MobileUserUpdateTrans");
const QString kDataSync = QStringLiteral("DataSync");
// Where fieldTexts() puts the figures, and among them the two the charges
// are worked out from.
constexpr int kFigureCount = 7;
constexpr int kPriceText = 2;
constexpr int kCountText = 6;
} // namespace

TYTransactionEditViewController::TYTransactionEditViewController(const QString& nibName, QObject* parent)
    : TYTradeFormViewController(nibName, kPageName, parent)
    , m_transaction(std::make_shared<TYTransactionEntity>())
{
    m_offSet = 0;
}

TYTransactionEditViewController::~TYTransactionEditViewController()
{
    if (m_typeSegment && !m_typeSegment->parentWidget())
        delete m_typeSegment.data();
}

void TYTransactionEditViewController::setTransaction(std::shared_ptr<TYTransactionEntity> transaction)
{
    m_transaction = transaction ? std::move(transaction) : std::make_shared<TYTransactionEntity>();
}

void TYTransactionEditViewController::viewDidLoad()
{
    configSubViews();
}

void TYTransactionEditViewController::configSubViews()
{
    TYTransactionEntity& t = *m_transaction;
    m_bookTrade = t;
    m_heldAtOpen = TYTransactionService::transactionWithTransId(t.trans_id()).has_value();
    if (t.security_type() == QLatin1String("FUND"))
        m_offSet = 4;
    else if (t.type() == QLatin1String("SELL"))
        m_offSet = 2;
    else
        m_offSet = 0;
    configNavTitle(t.name(), t.symbol());
    m_typeSegment = makeTypeSegment();
    configTableView({QStringLiteral("日期"), QStringLiteral("交易类型"), QStringLiteral("交易数量"),
                     QStringLiteral("交易价格"), QStringLiteral("佣金"), QStringLiteral("过户费"),
                     QStringLiteral("印花税"), QStringLiteral("目标价"), QStringLiteral("止损价")});
    observeKeyboard();
    buildFields({20, 20, 21,
                 {QStringLiteral("输入股数"), QStringLiteral("输入价格"), QStringLiteral("输入印花税"),
                  QStringLiteral("输入佣金"), QStringLiteral("输入转让费"), QStringLiteral("输入止损价格"),
                  QStringLiteral("输入目标价格")}});
    configDateRow(t.tr_time());

    // The store writes an absent remark as the text "(null)".
    if (t.remarks() == QLatin1String("(null)"))
        t.setRemarks(QString(""));
    const QList<QString> texts = fieldTexts(t);
    const QList<EditedControl> controls = editedControls();
    for (int i = 0; i < texts.size(); ++i)
        controls.at(i).set(texts.at(i));
    m_typeSegment->setSelectedSegmentIndex(t.type() == QLatin1String("BUY") ? 0 : 1);
    m_typeSegment->setUserInteractionEnabled(false);
}

View* TYTransactionEditViewController::accessoryForRow(int row) const
{
    switch (row) {
    case 0: return m_dateTextContainerView;
    case 1: return m_typeSegment;
    case 2: return m_amountTextFiled;
    case 3: return m_priceTextFiled;
    case 4: return m_commissionTextFiled;
    case 5: return m_changeFeeTextFiled;
    case 6: return m_taxTextFiled;
    case 7: return m_earnPointTextFiled;
    case 8: return m_cutPointTextFiled;
    default: return nullptr;
    }
}

QDateTime TYTransactionEditViewController::pickerStartDate() const
{
    const QDateTime stored = TessalyWidget::dateFromString(m_transaction->tr_time(), kTimeStyle);
    return stored.isValid() ? stored : Clock::now();
}

void TYTransactionEditViewController::updateCommissionDisplay()
{
    const TYTransactionEntity& t = *m_transaction;
    TYTradeFeeDefaults::apply(TYTradeFeeDefaults::fullRun(m_amountTextFiled->text(), m_priceTextFiled->text(),
                                                          t.security_type(), t.symbol(), t.type()),
                              m_commissionTextFiled, m_changeFeeTextFiled, m_taxTextFiled, m_earnPointTextFiled,
                              m_cutPointTextFiled);
}

void TYTransactionEditViewController::handleRightBarButtonItemTapped()
{
    m_followedSinceSave = false;
    saveOnceCaughtUp(TYTradeChangeAnswer::tradeWords(m_bookTrade));
}

void TYTransactionEditViewController::saveCaughtUp()
{
    // Judged against the trade and its holding as the book holds them now.
    if (followTheBook().gone) {
        showTimedText(view(), kTradeGoneText, true);
        return;
    }
    // What would be posted is not what the user saw when they saved: they
    // see it now, and save again.
    if (m_followedSinceSave) {
        showTimedText(view(), kTradeUpdatedText, true);
        return;
    }
    // Past the bound, the quantity and the price read as none: each is
    // refused as what it is before it is refused as missing.
    if (const auto refused = typedBeyondBound(m_amountTextFiled)) {
        showTimedText(view(), refused->text, true);
        return;
    }
    const QString quantityText = m_amountTextFiled->text();
    const qint32 quantity = TYFormNumber::leadingInteger(quantityText);
    // A negative quantity is refused like zero: it would turn the trade around.
    if (quantityText.isEmpty() || quantity <= 0) {
        showTimedText(view(), QStringLiteral("交易数量输入有误"), true);
        return;
    }
    if (const auto refused = typedBeyondBound(m_priceTextFiled)) {
        showTimedText(view(), refused->text, true);
        return;
    }
    const QString priceText = m_priceTextFiled->text();
    const double price = TYFormNumber::leadingDecimal(priceText);
    if (priceText.isEmpty() || price <= 0) {
        showTimedText(view(), QStringLiteral("交易价格输入有误"), true);
        return;
    }
    // Before anything goes into the opener's record: a refused edit leaves
    // the trade as the book holds it.
    auto refused = figureBeyondBound(quantity);
    if (!refused && m_bookTrade.type() == QLatin1String("BUY")) {
        // The edit takes the trade's place in its holding.
        const std::optional<TYPositionEntity> holding = TYPositionService::positionWithPosId(m_bookTrade.posId());
        refused = holding ? holdingBeyondBound(quantity, &*holding, &m_bookTrade) : holdingBeyondBound(quantity, nullptr, nullptr);
    } else if (!refused && m_bookTrade.type() == QLatin1String("SELL")) {
        // The edited sale books its profit in place of the stored one's.
        if (const std::optional<TYPositionEntity> holding = TYPositionService::positionWithPosId(m_bookTrade.posId()))
            refused = saleProfitBeyondBound(quantity, *holding, &m_bookTrade);
    }
    if (refused) {
        showTimedText(view(), refused->text, true);
        return;
    }
    setSaveEnabled(false);
    resignFocus();

    // Into the opener's record before the network test, so its list shows
    // the edit whatever happens to the request: the book's version of the
    // trade with the fields' values, so that a member the form does not
    // show stays as the book has it.
    TYTransactionEntity& t = *m_transaction;
    t = m_bookTrade;
    const auto number = [](const TextField* field) { return TYFormNumber::leadingDecimal(field->text()); };
    t.setPrice(price);
    t.setAmount(quantity);
    t.setTr_time(m_dateLabel->text());
    t.setRemarks(cutRemark(remarkText()));
    t.setTax(number(m_taxTextFiled));
    t.setCommission(number(m_commissionTextFiled));
    t.setChangefee(number(m_changeFeeTextFiled));
    t.setCutpoint(number(m_cutPointTextFiled));
    t.setEarnpoint(number(m_earnPointTextFiled));

    if (stopWhenOffline())
        return;
    auto* service = new TYHttpService();
    // Goes with the service. An edit accepted after the form has gone
    // still reaches the book, and a refusal then is said.
    QPointer<TYTransactionEditViewController> form(this);
    service->setDelegate(new TYTradeChangeAnswer(this, navigationController(),
                                                 TYTradeChangeAnswer::tradeWords(t) + QStringLiteral(" 的修改未保存"),
                                                 [form] { return form && !form->isLeft(); }, service));
    service->sendRequest(kTYServiceURL(), kUpdateTrans, TYSyncService::convertEntity2JSON(t), TYConfiguration::getToken(),
                         TYHttpService::kFixedTimeoutSeconds);
    showSpinner();
    Analytics::event(QStringLiteral("userUpdateTransaction"));
}

QList<QString> TYTransactionEditViewController::fieldTexts(const TYTransactionEntity& t)
{
    // The stored figures by the figure rule ("-0.00" is 0.00). One the rule
    // cannot show leaves its field empty, with its placeholder asking for a
    // value: a dash is no number to edit, and an empty price cannot be saved.
    // A fund is priced to four decimals: two would round the stored price
    // and post the rounded one with any other edit.
    const bool fund = t.security_type() == QLatin1String("FUND");
    const QString count = TYFigureText::count(double(t.amount()));
    const QString remark = t.remarks() == QLatin1String("(null)") ? QString("") : t.remarks();
    // The remark as the save will post it: a longer one from the server
    // would keep the editor laying out for seconds.
    return {TYFormNumber::fieldText(t.earnpoint()),
            TYFormNumber::fieldText(t.cutpoint()),
            TYFormNumber::fieldText(t.price(), fund ? 4 : 2),
            TYFormNumber::fieldText(t.tax()),
            TYFormNumber::fieldText(t.changefee()),
            TYFormNumber::fieldText(t.commission()),
            count == TYFigureText::dash() ? QString() : count,
            cutRemark(remark),
            t.tr_time()};
}

QList<TYTransactionEditViewController::EditedControl> TYTransactionEditViewController::editedControls() const
{
    const auto field = [](TextField* f) {
        return EditedControl{[f] { return f->text(); }, [f](const QString& text) { f->setText(text); }};
    };
    QPointer<PlaceholderTextView> remark = m_remarkTextView;
    QPointer<Label> date = m_dateLabel;
    return {field(m_earnPointTextFiled),
            field(m_cutPointTextFiled),
            field(m_priceTextFiled),
            field(m_taxTextFiled),
            field(m_changeFeeTextFiled),
            field(m_commissionTextFiled),
            field(m_amountTextFiled),
            EditedControl{[remark] { return remark->text(); }, [remark](const QString& text) { remark->setText(text); }},
            EditedControl{[date] { return date->text(); }, [date](const QString& text) { date->setText(text); }}};
}

void TYTransactionEditViewController::bookSynced()
{
    const Followed followed = followTheBook();
    // A save waiting for this sync says what it makes of it.
    if (isSaveWaiting() || !(followed.gone || followed.changed))
        return;
    // Said over the fields without taking their touches: the user may be typing.
    if (ProgressHUD* hud = TYFormPieces::showTextHud(view(), followed.gone ? kTradeGoneText : kTradeUpdatedText)) {
        hud->setUserInteractionEnabled(false);
        hud->hide(true, 1.0);
    }
}

TYTransactionEditViewController::Followed TYTransactionEditViewController::followTheBook()
{
    const std::optional<TYTransactionEntity> stored = TYTransactionService::transactionWithTransId(m_bookTrade.trans_id());
    if (!stored)
        return Followed{m_heldAtOpen, false};
    // What the user has changed is theirs; every other value shows the
    // book's version, so that a save never puts back what another edit
    // (this user's own, answered after its form had gone, or another
    // device's) changed since the form opened.
    const QList<QString> opened = fieldTexts(m_bookTrade);
    const QList<QString> now = fieldTexts(*stored);
    const QList<EditedControl> controls = editedControls();
    const auto shown = [&controls] {
        QList<QString> texts;
        for (const EditedControl& c : controls)
            texts.append(c.get());
        return texts;
    };
    const QList<QString> before = shown();
    bool figuresTyped = false;
    bool inputFollowed = false;
    for (int i = 0; i < controls.size(); ++i) {
        const bool typed = before.at(i) != opened.at(i);
        figuresTyped = figuresTyped || (typed && i < kFigureCount);
        if (typed || opened.at(i) == now.at(i))
            continue;
        controls.at(i).set(now.at(i));
        inputFollowed = inputFollowed || i == kPriceText || i == kCountText;
    }
    m_bookTrade = *stored;
    // The form mixes the user's figures with the book's: a count or a price
    // that followed the book is a change of it, and the charges and prices
    // worked out from the two follow them, as they follow the user's own.
    if (inputFollowed && figuresTyped)
        updateCommissionDisplay();
    const bool changed = shown() != before;
    m_followedSinceSave = m_followedSinceSave || changed;
    return Followed{false, changed};
}

void TYTransactionEditViewController::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                                           const QString& operation, bool success)
{
    if (answerUnansweredCheck(service, returnCode, operation, success))
        return;
    if (!success) {
        answerFailedSave(returnCode);
        return;
    }
    if (operation == kUpdateTrans) {
        if (stopWhenOffline())
            return;
        requestSync();
    } else if (operation == kDataSync) {
        setSaveEnabled(true);
        TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service));
        popForm();
    }
}
