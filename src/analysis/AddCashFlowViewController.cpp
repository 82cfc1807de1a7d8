#include "AddCashFlowViewController.h"

#include "AlertView.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "DatePicker.h"
#include "Device.h"
#include "FirstResponder.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "PlaceholderTextView.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "SegmentedControl.h"
#include "TYCashFlowService.h"
#include "TYNumberText.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TessalyWidget.h"
#include "TextField.h"

#include <QRegularExpression>
#include <cmath>

const QString AddCashFlowViewController::kPageName = QStringLiteral("添加现金流界面");

namespace {
const QString kCellId = QStringLiteral("add cash flow cell");
const QString kDay = QStringLiteral("yyyy-MM-dd");
// Marks the divider a reused cell already carries.
constexpr int kDividerTag = 4102;

TextField* numberField()
{
    auto* field = new TextField(QRectF(0, 0, 140, 29));
    field->setBorderStyle(TextField::BorderStyleNone);
    field->setClearButtonMode(TextField::ViewModeWhileEditing);
    field->setBackground(Images::named(QStringLiteral("inputbox.png")).resizableImageWithCapInsets(EdgeInsets{1, 10, 1, 10}));
    field->setFont(Label::systemFont(23));
    field->setAdjustsFontSizeToFitWidth(true);
    field->setKeyboardType(TextField::KeyboardNumberPad);
    field->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return field;
}

// The whole-number part a text begins with, as the amount check reads it:
// "0.5", "00" and a text that does not begin with a number all read 0.
qint64 leadingInteger(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch())
        return 0;
    QString number = m.captured(1);
    // Only whether it is zero matters; long runs of digits must not overflow.
    const bool negative = number.startsWith(QLatin1Char('-'));
    number.remove(QRegularExpression(QStringLiteral("^[+-]?0*")));
    if (number.isEmpty())
        return 0;
    return negative ? -1 : 1;
}
} // namespace

AddCashFlowViewController::AddCashFlowViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    tyLog(QStringLiteral("添加现金流"));
    setTitle(LocalizedStrings::localizedString(QStringLiteral("add cash title")));
    const Image icon = Images::named(QStringLiteral("icon_save_nav.png"));
    auto* save = new Button(QRectF(QPointF(0, 0), icon.size()));
    save->setImage(icon, Control::Normal);
    save->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav.png")), Control::Normal);
    save->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    save->addTarget(this, [this] { handleRightBarButtonItemTapped(); }, Control::TouchUpInside);
    navigationItem()->setRightBarButtonItem(new BarButtonItem(save));
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
}

AddCashFlowViewController::~AddCashFlowViewController()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
    // Controls that no cell holds at the moment belong to no other view.
    for (View* kept : rowControls())
        if (kept && !kept->parentWidget())
            delete kept;
}

QList<View*> AddCashFlowViewController::rowControls() const
{
    return {m_dateTextContainerView, m_amountTextFiled, m_typeSegment, m_currencySegment, m_totalAssetsTextField};
}

// ---- views ---------------------------------------------------------------------

void AddCashFlowViewController::loadView()
{
    const double height = Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight;
    auto* root = new View(QRectF(0, 0, Screen::kWidth, height));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_tableView = new TableView(root->bounds());
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_tableView);
    setView(root);
}

void AddCashFlowViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    configSubViewElements();
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    NotificationCenter* nc = NotificationCenter::defaultCenter();
    // The view can go before the form does (with its navigation controller's
    // view); a focused field then hides the keyboard on its way out, and the
    // table must not be resized while it is being torn down.
    connect(view(), &QObject::destroyed, this, [this] { NotificationCenter::defaultCenter()->removeObserver(this); });
    nc->addObserver(this, FirstResponder::kDidHideNotification, nullptr,
                    [this](const Notification& n) { keyboardDidHide(n); });
    nc->addObserver(this, FirstResponder::kDidShowNotification, nullptr,
                    [this](const Notification& n) { keyboardDidShow(n); });
}

void AddCashFlowViewController::configSubViewElements()
{
    setTitle(LocalizedStrings::localizedString(m_mode != 0 ? QStringLiteral("edit cash title")
                                                           : QStringLiteral("add cash title")));
    m_titleArray = {QStringLiteral("日期"), QStringLiteral("发生金额"), QStringLiteral("类型"), QStringLiteral("币种"),
                    QStringLiteral("资产总额")};

    m_currencySegment = new SegmentedControl({QStringLiteral("人民币"), QStringLiteral("港币"), QStringLiteral("美金")});
    m_typeSegment = new SegmentedControl({QStringLiteral("银转证"), QStringLiteral("证转银")});
    m_currencySegment->setSelectedSegmentIndex(0);
    m_typeSegment->setSelectedSegmentIndex(0);
    // Three currency segments as wide as each of the two type segments.
    m_typeSegment->setFrame(m_currencySegment->frame());
    QRectF wide = m_currencySegment->frame();
    wide.setWidth(wide.width() * 1.5);
    m_currencySegment->setFrame(wide);
    // Amounts are never converted: only renminbi can be chosen.
    m_currencySegment->setEnabled(false, 1);
    m_currencySegment->setEnabled(false, 2);
    if (Device::systemVersion().toDouble() >= 7.0) {
        m_currencySegment->setTintColor(QColor(Qt::black));
        m_typeSegment->setTintColor(QColor(Qt::black));
    }

    m_amountTextFiled = numberField();
    m_totalAssetsTextField = numberField();

    m_dateLabel = new Label(QRectF(0, 0, 140, 30));
    m_dateLabel->setBackgroundColor(Color::clear());
    m_dateLabel->setText(TessalyWidget::stringFromDate(Clock::now(), kDay));
    m_dateLabel->setTextAlignment(Qt::AlignRight);
    m_dateLabel->setTextColor(Color::lightText());
    m_dateLabel->setShadowColor(Color::lightTextShadow());
    m_dateLabel->setShadowOffset(QPointF(0, 1));
    const double labelWidth = m_dateLabel->frame().width();
    m_dateTextContainerView = new View(QRectF(0, 0, labelWidth + 25, 30));
    m_dateTextContainerView->addSubview(m_dateLabel);
    auto* arrow = new ImageView(QRectF(labelWidth + 17, 0, 8, 30));
    arrow->setImage(Images::named(QStringLiteral("icon_arrow.png")));
    arrow->setContentMode(ImageView::ScaleAspectFit);
    m_dateTextContainerView->addSubview(arrow);

    const double width = Screen::kWidth;
    m_remarkTextView = new PlaceholderTextView(QRectF(10, 10, width - 20, 100));
    m_remarkTextView->setScrollEnabled(true);
    m_remarkTextView->setAutoresizingMask(View::FlexibleWidth);
    m_remarkTextView->setPlaceholder(
        QStringLiteral("请输入，比如：开户资金， 或者 补仓资金， 或者，取出家用等，以便日后查询"));
    m_remarkTextView->setDelegate(this);
    auto* footer = new View(QRectF(0, 0, width, 260));
    footer->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    footer->setAutoresizingMask(View::FlexibleWidth);
    footer->addSubview(m_remarkTextView);
    m_tableView->setTableFooterView(footer);

    if (m_mode == 1 && m_targetCashFlow) {
        const TYCashFlow& f = *m_targetCashFlow;
        m_amountTextFiled->setText(QString::asprintf("%.2f", f.amount()));
        m_totalAssetsTextField->setText(QString::asprintf("%.2f", f.totalAssets()));
        m_typeSegment->setSelectedSegmentIndex(f.cashFlowTypeId() - 1);
        m_currencySegment->setSelectedSegmentIndex(f.currencyId() - 1);
        m_remarkTextView->setText(f.remarks());
        m_dateLabel->setText(TessalyWidget::stringFromDate(f.happenDate(), kDay));
    }
}

// ---- appearance ------------------------------------------------------------------

void AddCashFlowViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void AddCashFlowViewController::viewDidAppear(bool)
{
    if (!m_datePicker)
        wrapDatePickerView();
}

void AddCashFlowViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

void AddCashFlowViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

// ---- date panel ----------------------------------------------------------------------

void AddCashFlowViewController::wrapDatePickerView()
{
    const QRectF bounds = view()->bounds();
    m_datePicker = new DatePicker(QRectF(0, 0, bounds.width(), 0));
    m_datePicker->setDatePickerMode(DatePicker::ModeDate);
    m_datePicker->setDate(m_mode == 1 && m_targetCashFlow && m_targetCashFlow->happenDate().isValid()
                              ? m_targetCashFlow->happenDate()
                              : Clock::now());
    const double pickerHeight = m_datePicker->frame().height();

    m_datePanel = new View(QRectF(0, bounds.height(), bounds.width(), pickerHeight + 50));
    m_datePanel->setTag(kDatePanelTag);
    m_datePanel->setBackgroundColor(Device::systemVersion().toDouble() >= 7.0 ? QColor(255, 255, 255)
                                                                              : QColor(0, 0, 0, int(0.9 * 255)));

    const double y = std::trunc(pickerHeight + 10);
    const double gap = std::trunc((bounds.width() - 212) / 3);
    auto* cancel = new Button(QRectF(gap, y, 106, 30));
    cancel->setTitle(QStringLiteral("取消"), Control::Normal);
    cancel->setBackgroundImage(Images::named(QStringLiteral("btn_selectdate_gray.png")), Control::Normal);
    cancel->setBackgroundImage(Images::named(QStringLiteral("btn_selectdate_gray_press.png")), Control::Highlighted);
    cancel->addTarget(this, [this] { handleCancelPickerTapped(); }, Control::TouchUpInside);
    auto* done = new Button(QRectF(2 * gap + 106, y, 106, 30));
    done->setTitle(QStringLiteral("确定"), Control::Normal);
    done->setBackgroundImage(Images::named(QStringLiteral("btn_selectdate_black.png")), Control::Normal);
    done->setBackgroundImage(Images::named(QStringLiteral("btn_selectdate_black_press.png")), Control::Highlighted);
    done->addTarget(this, [this] { handleDonePickerTapped(); }, Control::TouchUpInside);

    m_datePanel->addSubview(m_datePicker);
    m_datePanel->addSubview(cancel);
    m_datePanel->addSubview(done);
    view()->addSubview(m_datePanel);
}

void AddCashFlowViewController::popOutDatePickerWithTableView(TableView* tableView, int index)
{
    if (!m_datePanel || !tableView)
        return;
    // The row's bottom edge where it shows on the form's view.
    const QRectF row = tableView->convertRectToView(tableView->rectForRowAtIndexPath(IndexPath::indexPathForRow(index, 0)),
                                                    view());
    QRectF frame = m_datePanel->frame();
    frame.moveTop(row.bottom());
    showDataPickerAnimationWithFrame(frame);
}

void AddCashFlowViewController::showDataPickerAnimationWithFrame(const QRectF& frame)
{
    QPointer<View> panel = m_datePanel;
    View::animate(0.5, [panel, frame] {
        if (panel)
            panel->setFrame(frame);
    });
}

void AddCashFlowViewController::handleCancelPickerTapped()
{
    if (!m_datePanel)
        return;
    QRectF frame = m_datePanel->frame();
    frame.moveTop(view()->frame().height());
    showDataPickerAnimationWithFrame(frame);
}

void AddCashFlowViewController::handleDonePickerTapped()
{
    if (m_datePicker && m_dateLabel)
        m_dateLabel->setText(TessalyWidget::stringFromDate(m_datePicker->date(), kDay));
    handleCancelPickerTapped();
}

// ---- keyboard ----------------------------------------------------------------------------

void AddCashFlowViewController::keyboardDidShow(const Notification& notification)
{
    const double keyboard = notification.userInfo().value(FirstResponder::kFrameBeginKey).toRectF().height();
    QPointer<TableView> table = m_tableView;
    const double height = view()->frame().height() - keyboard;
    View::animate(1.0, [table, height] {
        if (!table)
            return;
        QRectF frame = table->frame();
        frame.setHeight(height);
        table->setFrame(frame);
    });
}

void AddCashFlowViewController::keyboardDidHide(const Notification& notification)
{
    const double keyboard = notification.userInfo().value(FirstResponder::kFrameBeginKey).toRectF().height();
    QPointer<TableView> table = m_tableView;
    View::animate(1.0, [table, keyboard] {
        if (!table)
            return;
        QRectF frame = table->frame();
        frame.setHeight(frame.height() + keyboard);
        table->setFrame(frame);
    });
}

// ---- table ---------------------------------------------------------------------------------

int AddCashFlowViewController::numberOfRowsInSection(TableView*, int)
{
    return 5;
}

double AddCashFlowViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return kRowHeight;
}

TableViewCell* AddCashFlowViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell)
        cell = new TableViewCell(TableViewCell::StyleDefault, kCellId);
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    Label* title = cell->textLabel();
    title->setText(m_titleArray.value(indexPath.row));
    title->setFont(Label::systemFont(19));
    title->setTextColor(QColor(151, 149, 149));
    title->setShadowColor(Color::lightTextShadow());
    title->setShadowOffset(QPointF(0, 1));
    if (!cell->viewWithTag(kDividerTag)) {
        auto* divider = new ImageView(QRectF(0, cell->frame().height() - 2, cell->frame().width(), 2));
        divider->setAutoresizingMask(View::FlexibleWidth);
        divider->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
        divider->setTag(kDividerTag);
        cell->addSubview(divider);
    }
    cell->setAccessoryView(rowControls().value(indexPath.row));
    return cell;
}

void AddCashFlowViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    if (m_remarkTextView && m_remarkTextView->isFirstResponder())
        m_remarkTextView->resignFirstResponder();
    if (m_amountTextFiled && m_amountTextFiled->isFirstResponder())
        m_amountTextFiled->resignFirstResponder();
    if (m_totalAssetsTextField && m_totalAssetsTextField->isFirstResponder())
        m_totalAssetsTextField->resignFirstResponder();
    if (indexPath.row == 0)
        popOutDatePickerWithTableView(tableView, indexPath.row);
}

// ---- save ------------------------------------------------------------------------------------

QString AddCashFlowViewController::trimmedAmount() const
{
    return m_amountTextFiled ? m_amountTextFiled->text().trimmed() : QString();
}

void AddCashFlowViewController::showError(const QString& text)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(text);
    QPointer<AddCashFlowViewController> self(this);
    Clock::callAfter(1.0, this, [self] {
        if (self)
            self->hideHudForError(self->view());
    });
}

void AddCashFlowViewController::hideHudForError(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
}

void AddCashFlowViewController::handleRightBarButtonItemTapped()
{
    if (m_saved || !isViewLoaded())
        return;
    const QString amount = trimmedAmount();
    const double value = TYNumberText::doubleValue(amount);
    // A negative amount would turn the direction the user chose round.
    if (amount.isEmpty() || leadingInteger(amount) == 0 || !(value > 0) || !std::isfinite(value)) {
        m_amountTextFiled->becomeFirstResponder();
        showError(QStringLiteral("请输入现金流金额"));
        return;
    }
    const QDateTime day = TessalyWidget::dateFromString(m_dateLabel->text(), kDay);
    if (!day.isValid() || Clock::now() < day) {
        showError(QStringLiteral("日期不应晚于今天"));
        return;
    }
    if (m_mode == 1)
        updateEntry();
    else if (m_mode == 0)
        createEntry();
}

std::shared_ptr<TYCashFlow> AddCashFlowViewController::wrapCashFlow()
{
    std::shared_ptr<TYCashFlow> flow = m_mode == 1 && m_targetCashFlow ? m_targetCashFlow : std::make_shared<TYCashFlow>();
    flow->setTotalAssets(TYNumberText::doubleValue(m_totalAssetsTextField->text().trimmed()));
    flow->setCashFlowTypeId(m_typeSegment->selectedSegmentIndex() + 1);
    flow->setCurrencyId(m_currencySegment->selectedSegmentIndex() + 1);
    flow->setAmount(TYNumberText::doubleValue(trimmedAmount()));
    flow->setHappenDate(TessalyWidget::dateFromString(m_dateLabel->text(), kDay));
    flow->setRemarks(m_remarkTextView->text());
    return flow;
}

void AddCashFlowViewController::showFailure(const QString& message)
{
    auto* alert = new AlertView(QStringLiteral("警告"), message, nullptr, QStringLiteral("好的"));
    alert->show();
}

void AddCashFlowViewController::createEntry()
{
    const std::shared_ptr<TYCashFlow> flow = wrapCashFlow();
    Analytics::event(QStringLiteral("addNewCashFlow"),
                     {{QStringLiteral("amount"), m_amountTextFiled->text()},
                      {QStringLiteral("cashFlowTypeId"), QString::asprintf("%d", flow->cashFlowTypeId())},
                      {QStringLiteral("currencyId"), QString::asprintf("%d", flow->currencyId())},
                      {QStringLiteral("totalAssets"), QString::asprintf("%.2f", flow->totalAssets())}});
    if (TessalyWidget::shouldShowMaskForCashView())
        TYCashFlowService::removeFakeData();
    if (!TYCashFlowService::addCashFlow(*flow)) {
        showFailure(QStringLiteral("添加现金流纪录失败！"));
        return;
    }
    m_saved = true;
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void AddCashFlowViewController::updateEntry()
{
    Analytics::event(QStringLiteral("editCashFlow"));
    const std::shared_ptr<TYCashFlow> flow = wrapCashFlow();
    if (!TYCashFlowService::udpateCashFlow(*flow)) {
        showFailure(QStringLiteral("更新现金流纪录失败！"));
        return;
    }
    m_saved = true;
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}
