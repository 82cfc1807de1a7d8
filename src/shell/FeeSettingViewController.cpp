/*
 * Lets the user set a commission rate as four digits around a fixed decimal point, and stores it
 * as text without the point. The titles of the four buttons are the working copy of the rate:
 * loadFee() fills them from the stored text, and saving joins them again in the same order.
 * loadView() must have built the buttons before viewDidLoad() styles them and loads the rate. The
 * drop-down code keeps track of one open list and the button it belongs to, and nothing is written
 * to the defaults until the save button is tapped.
 */
#include "FeeSettingViewController.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Clock.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "LocalizedStrings.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "View.h"

namespace {
const QString kPageName = QStringLiteral("费率设置界面");

// The label gets no parent here; the caller has to add it to a view.
Label* plainLabel(const QRectF& frame, const QString& text)
{
    auto* label = new Label(frame);
    label->setText(text);
    label->setBackgroundColor(Color::clear());
    return label;
}
} // namespace

// Sets up just the navigation item. The digit buttons do not exist yet at this point, as they are
// made in loadView().
FeeSettingViewController::FeeSettingViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    m_rightButton = TessalyWidget::makeSaveButton(this, [this] { handleRightBarButtonItemTapped(); });
    m_rightButton->setObjectName(QStringLiteral("btnSave"));
    navigationItem()->setRightBarButtonItem(new BarButtonItem(m_rightButton));
    setTitle(LocalizedStrings::localizedString(QStringLiteral("setting title")));
}

// Adds the button to view() itself, so it is for use once the root view exists. The "0" title
// matters beyond looks: it is the digit that gets saved if neither a stored rate nor the user
// replaces it.
Button* FeeSettingViewController::digitButton(const QRectF& frame, const char* name)
{
    auto* button = new Button(frame);
    button->setObjectName(QString::fromLatin1(name));
    button->setTitle(QStringLiteral("0"), Control::Normal);
    button->titleLabel()->setFont(Label::systemFont(22, true));
    button->setBackgroundImage(Images::named(QStringLiteral("bg_dropbox.png")), Control::Normal);
    view()->addSubview(button);
    return button;
}

void FeeSettingViewController::loadView()
{
    // What the interface file lays out: the header, the four digits with the
    // point after the first and the per cent sign after the last, and a note
    // on a light panel below.
    ViewController::loadView();
    View* root = view();
    m_headerLabel = plainLabel(QRectF(20, 24, 280, 22), QStringLiteral("请设置您在券商开户时约定的佣金费率"));
    m_headerLabel->setObjectName(QStringLiteral("headerLabel"));
    root->addSubview(m_headerLabel);

    // The row is laid out from left to right with x as the running edge, and the box image sets
    // the button size. For a box 40 wide, the digits start at 36, 92, 136 and 180, the point at 76
    // and the per cent sign at 220.
    const QSizeF box = Images::named(QStringLiteral("bg_dropbox.png")).size();
    const double y = 62;
    double x = 36;
    m_firstButton = digitButton(QRectF(x, y, box.width(), box.height()), "firstButton");
    x += box.width();
    m_dotLabel = plainLabel(QRectF(x, y, 16, box.height()), QStringLiteral("."));
    m_dotLabel->setObjectName(QStringLiteral("dotLabel"));
    m_dotLabel->setTextAlignment(Qt::AlignHCenter);
    m_dotLabel->setFont(Label::systemFont(24, true));
    root->addSubview(m_dotLabel);
    x += 16;
    m_decimalButton1 = digitButton(QRectF(x, y, box.width(), box.height()), "decimalButton1");
    x += box.width() + 4;
    m_decimalButton2 = digitButton(QRectF(x, y, box.width(), box.height()), "decimalButton2");
    x += box.width() + 4;
    m_decimalButton3 = digitButton(QRectF(x, y, box.width(), box.height()), "decimalButton3");
    x += box.width();
    m_percentLabel = plainLabel(QRectF(x, y, 30, box.height()), QStringLiteral("%"));
    m_percentLabel->setObjectName(QStringLiteral("percentLabel"));
    m_percentLabel->setTextAlignment(Qt::AlignHCenter);
    m_percentLabel->setFont(Label::systemFont(22, true));
    root->addSubview(m_percentLabel);

    // The note's dark text needs a light ground.
    const Image panel = Images::named(QStringLiteral("bg_fee_note.png"));
    auto* note = new ImageView(QRectF(QPointF(15, y + box.height() + 26), panel.size()));
    note->setObjectName(QStringLiteral("notePanel"));
    note->setImage(panel);
    root->addSubview(note);
    // The text is a sibling of the panel, not its child, so its frame is worked out from the
    // panel's and it is added afterwards to lie on top. A panel of 290 by 80 gives a label of 270
    // by 68, with margins of 10 at the sides and 6 above and below.
    m_footerLabel = plainLabel(QRectF(note->frame().x() + 10, note->frame().y() + 6, panel.size().width() - 20,
                                      panel.size().height() - 12),
                               QStringLiteral("例如佣金为万分之三，请设置为0.030%。\n新建交易时按此费率计算佣金，"
                                              "最低5元，\n基金交易不收佣金。"));
    m_footerLabel->setObjectName(QStringLiteral("footerLabel"));
    m_footerLabel->setNumberOfLines(0);
    root->addSubview(m_footerLabel);
}

void FeeSettingViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    configViewElements();
    loadFee();
}

void FeeSettingViewController::configViewElements()
{
    m_dotLabel->setTextColor(Color::lightText());
    m_percentLabel->setTextColor(Color::lightText());
    // Pairs each digit button with its handler so that one loop can style and connect all four.
    const QList<std::pair<Button*, void (FeeSettingViewController::*)()>> actions{
        {m_firstButton, &FeeSettingViewController::handleFirstButtonTapped},
        {m_decimalButton1, &FeeSettingViewController::handleDecimal1ButtonTapped},
        {m_decimalButton2, &FeeSettingViewController::handleDecimal2ButtonTapped},
        {m_decimalButton3, &FeeSettingViewController::handleDecimal3ButtonTapped}};
    for (const auto& [button, action] : actions) {
        button->setTitleColor(Color::lightText(), Control::Normal);
        button->setBackgroundImage(Images::named(QStringLiteral("bg_dropbox_press.png")), Control::Highlighted);
        // Before C++20 a lambda cannot capture a structured binding, hence the copy into an
        // ordinary variable.
        auto method = action;
        button->addTarget(this, [this, method] { (this->*method)(); }, Control::TouchUpInside);
    }
    m_headerLabel->setFont(Label::systemFont(14));
    m_headerLabel->setTextColor(Color::lightText());
    m_headerLabel->setShadowColor(Color::lightTextShadow());
    m_headerLabel->setShadowOffset(QPointF(0, 1));
    m_footerLabel->setFont(Label::systemFont(11));
    m_footerLabel->setTextColor(Color::rgb(41, 40, 40));
    m_footerLabel->setShadowColor(Color::rgb(103, 102, 102));
    m_footerLabel->setShadowOffset(QPointF(0, 1));
}

// The order is that of the digits on screen, and both loading and saving rely on it; changing it
// would give stored rates another meaning.
QList<Button*> FeeSettingViewController::buttonArray() const
{
    return {m_firstButton, m_decimalButton1, m_decimalButton2, m_decimalButton3};
}

void FeeSettingViewController::loadFee()
{
    // Cleared first so that a second load does not list the digits twice.
    m_dropDownDateSource.clear();
    for (int digit = 0; digit <= 9; ++digit)
        m_dropDownDateSource << QString::number(digit);
    const QList<Button*> buttons = buttonArray();
    if (!UserDefaults::contains(TessalyWidget::kFeeKey)) {
        for (Button* button : buttons)
            button->setTitle(QStringLiteral("0"), Control::Normal);
        return;
    }
    // Only this screen writes the rate, always as four digits; a longer text
    // shows its first four.
    const QString fee = UserDefaults::string(TessalyWidget::kFeeKey);
    // A stored "0030" shows as 0.030%. The loop stops at the shorter of text and buttons, so a
    // text of two characters sets the first two buttons and leaves the others as they were.
    for (int i = 0; i < fee.size() && i < buttons.size(); ++i)
        buttons[i]->setTitle(fee.mid(i, 1), Control::Normal);
}

// Does no harm when no list is open. Both members are reset here, so the outcome is the same
// whether or not close() also reports through dropDownDidFinish().
void FeeSettingViewController::closeOpenList()
{
    if (m_dropDownMask)
        m_dropDownMask->close();
    m_dropDownMask = nullptr;
    m_activeButton = nullptr;
}

void FeeSettingViewController::showMask(Button* button)
{
    if (!button)
        return;
    // A second tap on the same button just closes its list. A tap on another button closes the
    // open list first, so that the members below never replace a list that is still showing.
    if (button == m_activeButton) {
        closeOpenList();
        return;
    }
    closeOpenList();
    auto* list = new DropDownList(button, kDropDownHeight, m_dropDownDateSource, this);
    list->setObjectName(QStringLiteral("dropDownMask"));
    list->show();
    m_dropDownMask = list;
    m_activeButton = button;
}

// Forgetting the button is what lets it open again: if it stayed active, the next tap on it would
// count as the closing tap in showMask().
void FeeSettingViewController::dropDownDidFinish(DropDownList*)
{
    m_activeButton = nullptr;
    m_dropDownMask = nullptr;
}

void FeeSettingViewController::handleRightBarButtonItemTapped()
{
    // Called for its effect, not its result: it makes sure the view is loaded, because the digit
    // buttons read below are null before that.
    view();
    // Stays disabled until hideHud() runs a second later, which keeps repeated taps from saving
    // again and stacking overlays.
    m_rightButton->setEnabled(false);
    QString fee;
    for (Button* button : buttonArray())
        fee += button->titleForState(Control::Normal);
    // Titles 0, 0, 3, 0 join to "0030". Analytics gets the number 30, that is, thousandths of a
    // per cent, while the defaults keep the text, whose leading zeros loadFee() needs to place the
    // digits.
    Analytics::event(QStringLiteral("saveFee"), {{QStringLiteral("fee value"), fee.toInt()}});
    UserDefaults::setValue(TessalyWidget::kFeeKey, fee);
    UserDefaults::synchronize();

    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    auto* check = new ImageView(QRectF(QPointF(0, 0), Images::named(QStringLiteral("37x-Checkmark.png")).size()));
    check->setImage(Images::named(QStringLiteral("37x-Checkmark.png")));
    hud->setCustomView(check);
    hud->setMode(ProgressHUD::CustomView);
    hud->setLabelText(QStringLiteral("保存成功"));
    // The screen may be popped and destroyed within that second; the guarded pointer then turns
    // null and the call does nothing.
    QPointer<FeeSettingViewController> self(this);
    Clock::callAfter(1.0, this, [self] {
        if (self)
            self->hideHud();
    });
}

// Second half of saving: removes the overlay and gives back the save button that the tap disabled.
void FeeSettingViewController::hideHud()
{
    ProgressHUD::hideHUDForView(view(), true);
    if (m_rightButton)
        m_rightButton->setEnabled(true);
}

// Leaves without saving, so digits changed since the last save are not written.
void FeeSettingViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void FeeSettingViewController::showRevealController()
{
    // An empty callback is allowed and makes this a no-op.
    if (m_revealBlock)
        m_revealBlock();
}

void FeeSettingViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void FeeSettingViewController::viewWillDisappear(bool)
{
    // Must pass the same name as viewWillAppear(), so that the end of the page view matches its
    // beginning.
    Analytics::endLogPageView(kPageName);
}
