/*
 * Builds a one-field form in code, fills it from the stored value and writes it back when the save
 * button is tapped. loadView creates the field and the tap recognizer; viewDidAppear then puts the
 * stored text in and opens the keyboard. Saving hands the text unparsed to TYConfiguration, and a
 * number is made of it only for the analytics event. The widgets are held by QPointer and stay
 * null until loadView has run.
 */
#include "TYInitialFundSettingController.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYConfiguration.h"
#include "TYNumberText.h"
#include "TapGestureRecognizer.h"
#include "TessalyWidget.h"
#include "TextField.h"

const QString TYInitialFundSettingController::kPageName = QStringLiteral("年初资金设置界面");

TYInitialFundSettingController::TYInitialFundSettingController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    setTitle(LocalizedStrings::localizedString(QStringLiteral("setting initial fund title")));
    auto* save = TessalyWidget::makeSaveButton(this, [this] { handleRightBarButtonItemTapped(); });
    navigationItem()->setRightBarButtonItem(new BarButtonItem(save));
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
}

void TYInitialFundSettingController::loadView()
{
    auto* root = new View(Screen::bounds());
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(root);
    TessalyWidget::configBaseViewBackgroundColor(this);

    m_labelSummary = new Label(QRectF(0, 60, 320, 30));
    m_labelSummary->setText(QStringLiteral("请设置年初资金，以便计算本年收益率:"));
    m_labelSummary->setFont(Label::systemFont(14));
    m_labelSummary->setTextColor(QColor(Qt::white));
    m_labelSummary->setTextAlignment(Qt::AlignHCenter);
    m_labelSummary->setBackgroundColor(Color::clear());
    root->addSubview(m_labelSummary);

    const Image box = Images::named(QStringLiteral("inputbox_black2.png"));
    const QSizeF size = box.size();
    // Centred by the picture's own width: a 280-point box on a 320-point screen starts at x 20.
    // The summary label ends at y 90, so the field at 128 stays clear of it.
    m_fieldFoud = new TextField(QRectF(QPointF((Screen::bounds().width() - size.width()) / 2, 128), size));
    m_fieldFoud->setBackground(box);
    m_fieldFoud->setBorderStyle(TextField::BorderStyleNone);
    m_fieldFoud->setClearButtonMode(TextField::ViewModeWhileEditing);
    m_fieldFoud->setAdjustsFontSizeToFitWidth(true);
    m_fieldFoud->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fieldFoud->setTextColor(QColor(Qt::white));
    m_fieldFoud->setFont(Label::systemFont(17));
    m_fieldFoud->setKeyboardType(TextField::KeyboardDecimalPad);
    m_fieldFoud->setDelegate(this);
    root->addSubview(m_fieldFoud);

    initGesture();
}

void TYInitialFundSettingController::initGesture()
{
    m_gesture = new TapGestureRecognizer();
    m_gesture->setNumberOfTouchesRequired(1);
    m_gesture->setNumberOfTapsRequired(1);
    // Only the Recognized state is acted on, so the other states a recognizer passes through do
    // not close the keyboard.
    m_gesture->addTarget(this, [this](GestureRecognizer* g) {
        if (g->state() == GestureRecognizer::Recognized)
            handleSingleFingerEvent(g);
    });
    view()->addGestureRecognizer(m_gesture);
}

void TYInitialFundSettingController::handleSingleFingerEvent(GestureRecognizer* recognizer)
{
    auto* tap = qobject_cast<TapGestureRecognizer*>(recognizer);
    if (!tap)
        return;
    // The count is the recognizer's setting, not the number of taps seen. initGesture sets it to
    // 1, so its taps take the first branch; a recognizer set to three taps would leave the
    // keyboard open.
    if (tap->numberOfTapsRequired() == 1)
        tyLog(QStringLiteral("单指单击"));
    else if (tap->numberOfTapsRequired() == 2)
        tyLog(QStringLiteral("单指双击"));
    else
        return;
    if (m_fieldFoud)
        m_fieldFoud->resignFirstResponder();
}

void TYInitialFundSettingController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

// Runs on each appearance, so text typed but not saved gives way to the stored text when the form
// comes back into view.
void TYInitialFundSettingController::viewDidAppear(bool)
{
    const QVariant stored = TYConfiguration::getInitialFund();
    // A QVariant that holds an empty text is still valid and empties the field; only an invalid
    // one leaves the field as it is.
    if (stored.isValid() && m_fieldFoud)
        m_fieldFoud->setText(stored.toString());
    if (m_fieldFoud)
        m_fieldFoud->becomeFirstResponder();
}

void TYInitialFundSettingController::viewWillDisappear(bool)
{
    // Ends the page view begun in viewWillAppear; both calls must pass the same name to form a
    // pair.
    Analytics::endLogPageView(kPageName);
}

void TYInitialFundSettingController::handleRightBarButtonItemTapped()
{
    const QString text = m_fieldFoud ? m_fieldFoud->text() : QString();
    tyLog(QStringLiteral("text=%1").arg(text));
    Analytics::event(QStringLiteral("saveInitialFund"),
                     {{QStringLiteral("initial fund value"), TYNumberText::doubleValue(text)}});
    // Stored as typed: an empty field is kept as an empty text, not as "nothing stored".
    TYConfiguration::setInitialFund(QVariant(text));
    if (m_fieldFoud)
        m_fieldFoud->resignFirstResponder();

    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    auto* check = new ImageView(Images::named(QStringLiteral("37x-Checkmark.png")));
    hud->setCustomView(check);
    hud->setMode(ProgressHUD::CustomView);
    hud->setLabelText(QStringLiteral("保存成功"));
    // The form can be popped while the message is still up. The QPointer then reads null and the
    // delayed call does nothing.
    QPointer<TYInitialFundSettingController> self(this);
    Clock::callAfter(1.0, this, [self] {
        if (self)
            self->hideHud();
    });
}

// Looks for the HUD on the same view it was added to when saving, so the two must stay in step.
void TYInitialFundSettingController::hideHud()
{
    ProgressHUD::hideHUDForView(view(), true);
}

void TYInitialFundSettingController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}
