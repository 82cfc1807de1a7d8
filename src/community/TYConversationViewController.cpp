/*
 * Builds the screen in code and keeps its input bar resting on the keyboard. loadView makes the
 * root view, viewDidLoad passes on to configSubView, and after that two callbacks drive the
 * screen: the keyboard notification resizes the container, which carries the table and bar with
 * it, and a scroll of the table puts the keyboard away. The two share m_isAnimating, by which the
 * scroll handler tells the screen's own offset change from a scroll by the user.
 */
#include "TYConversationViewController.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Color.h"
#include "FirstResponder.h"
#include "Images.h"
#include "Label.h"
#include "Log.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "Screen.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TessalyWidget.h"
#include "TextField.h"

#include <algorithm>

namespace {
const QString kCellIdentifier = QStringLiteral("msg cell");
} // namespace

TYConversationViewController::TYConversationViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    setTitle(QStringLiteral("客服"));
    // The plate is loaded first because its size becomes the button's frame.
    const Image plate = Images::named(QStringLiteral("bg_btn_nav.png"));
    auto* close = new Button(QRectF(QPointF(0, 0), plate.size()));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setTitle(QStringLiteral("关闭"), Control::Normal);
    close->setBackgroundImage(plate, Control::Normal);
    close->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    close->addTarget(this, [this] { handleLeftButtonTapped(); }, Control::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(close));
}

void TYConversationViewController::loadView()
{
    // The root gets the height the two bars leave: a 568-point screen with 20 and 44 points of
    // bars would give 504. configSubView works out the same height again for its own layout, so
    // the two must change together.
    const QRectF frame(0, 0, Screen::kWidth, Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight);
    auto* root = new View(frame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(root);
}

void TYConversationViewController::viewDidLoad()
{
    configSubView();
}

// Must run once per loaded view: each call adds another container and another keyboard observer,
// while the member pointers keep just the newest views.
void TYConversationViewController::configSubView()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    View* root = view();
    const double width = root->frame().width();
    const double H = Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight;
    NotificationCenter::defaultCenter()->addObserver(
        this, FirstResponder::kWillChangeFrameNotification, nullptr,
        [this](const Notification& n) { handleKeyBoardFrameWillChangeNotification(n); });
    // The keyboard leaving with a view being torn down must not move it.
    connect(root, &QObject::destroyed, this, [this] {
        NotificationCenter::defaultCenter()->removeObserver(this, FirstResponder::kWillChangeFrameNotification);
    });

    // Everything that has to move with the keyboard goes into this container, so changing one
    // frame is enough and the root keeps its size.
    m_containerView = new View(QRectF(0, 0, width, H));
    m_containerView->setObjectName(QStringLiteral("containerView"));
    m_containerView->setBackgroundColor(root->backgroundColor());
    root->addSubview(m_containerView);

    const Image bar = Images::named(QStringLiteral("input_bar.png"));
    const double b = bar.size().height();
    // The table gives up exactly the height of the bar image, and the footer starts where the
    // table ends. With H at 504 and a 44-point bar, the table covers 0 to 460 and the footer 460
    // to 504.
    m_msgTableView = new TableView(QRectF(0, 0, width, H - b));
    m_msgTableView->setObjectName(QStringLiteral("msgTableView"));
    m_msgTableView->setBackgroundColor(QColor(Qt::red));
    m_msgTableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    m_msgTableView->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin
                                        | View::FlexibleTopMargin | View::FlexibleHeight | View::FlexibleBottomMargin);
    m_msgTableView->setDataSource(this);
    m_msgTableView->setDelegate(this);
    m_containerView->addSubview(m_msgTableView);

    m_footerView = new View(QRectF(0, m_msgTableView->frame().height(), width, b));
    m_footerView->setObjectName(QStringLiteral("footerView"));
    m_footerView->setBackgroundColor(Color::patternImage(bar));
    // The flexible top margin keeps the bar against the container's bottom edge when the container
    // shrinks.
    m_footerView->setAutoresizingMask(View::FlexibleTopMargin);
    m_footerView->setAlpha(0.5);
    m_containerView->addSubview(m_footerView);

    const Image box = Images::named(QStringLiteral("msg_input_box.png"));
    const QSizeF field = box.size();
    // Centres the box vertically in the bar: a 30-point box in a 44-point bar would start at 7.
    // The Send button below has a fixed y and height, so it does not adapt to a bar of another
    // height.
    m_msgTextField = new TextField(QRectF(10, (b - field.height()) / 2, field.width(), field.height()));
    m_msgTextField->setObjectName(QStringLiteral("msgTextField"));
    m_msgTextField->setBackground(box);
    m_msgTextField->setBorderStyle(TextField::BorderStyleNone);
    m_msgTextField->setTextAlignment(Qt::AlignLeft);
    m_msgTextField->setPlaceholder(QStringLiteral("Please input your msg"));
    m_msgTextField->setDelegate(this);
    m_footerView->addSubview(m_msgTextField);

    m_sendButton = new Button(QRectF(m_msgTextField->frame().right() + 20, 7, 70, 30));
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    m_sendButton->setTitle(QStringLiteral("Send"), Control::Normal);
    m_sendButton->addTarget(this, [this] { handleSendButtonTapped(); }, Control::TouchUpInside);
    m_footerView->addSubview(m_sendButton);
}

void TYConversationViewController::handleLeftButtonTapped()
{
    dismissViewController(true);
}

// Handles the keyboard both coming and going, since each is just a new end frame. The table's
// offset is set at once; the container's height follows over the keyboard's own duration, so that
// the two move together.
void TYConversationViewController::handleKeyBoardFrameWillChangeNotification(const Notification& notification)
{
    const QVariantMap info = notification.userInfo();
    const double duration = info.value(FirstResponder::kAnimationDurationKey).toDouble();
    const QRectF end = info.value(FirstResponder::kFrameEndKey).toRectF();
    if (!m_containerView || !m_msgTableView)
        return;
    // Setting the offset can call scrollViewDidScroll, which would close the keyboard that is just
    // opening. The flag is up for that one assignment and down again before the frame animation
    // starts.
    m_isAnimating = true;
    const double screenHeight = Screen::kHeight;
    const double bars = Screen::kStatusBarHeight + Screen::kNavigationBarHeight;
    // Turns the keyboard's top edge from screen into container coordinates, which begin below the
    // bars. With 64 points of bars, a keyboard top at 352 leaves a height of 288; one at 568, the
    // bottom of such a screen, gives back the full 504.
    const double c = end.y() - bars;
    tyLog(QString::asprintf("screenHeight = %f", screenHeight));
    tyLog(QString::asprintf("keyboard height = %f", end.height()));
    tyLog(QString::asprintf("keyboard y = %f", end.y()));
    tyLog(QString::asprintf("container height = %f", screenHeight - bars - end.height()));
    tyLog(QString::asprintf("calc height = %f", c));
    m_msgTableView->setContentOffset(QPointF(0, m_msgTableView->contentSize().height() - c));
    m_isAnimating = false;

    // The animation callbacks may run after the screen is gone, so they hold QPointers and check
    // them instead of using this.
    QPointer<View> container(m_containerView);
    const QRectF f = container->frame();
    const bool keyboardOnScreen = end.y() < screenHeight;
    QPointer<TYConversationViewController> self(this);
    View::animate(
        duration, [container, f, c] {
            // The height stops at zero in case the keyboard's top edge lies above the bottom of
            // the bars.
            if (container)
                container->setFrame(QRectF(f.topLeft(), QSizeF(f.width(), std::max(0.0, c))));
        },
        [self, keyboardOnScreen](bool) {
            if (self)
                self->m_isEditing = keyboardOnScreen;
        });
}

int TYConversationViewController::numberOfRowsInSection(TableView*, int)
{
    return kRowCount;
}

TableViewCell* TYConversationViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::StyleDefault, kCellIdentifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
        cell->setBackgroundColor(Color::clear());
    }
    // Set on every call, outside the creation branch, because a reused cell still shows the number
    // of its former row. Row 0 reads 1 and row 49 reads 50.
    cell->textLabel()->setText(QString::number(indexPath.row + 1));
    return cell;
}

void TYConversationViewController::scrollViewDidScroll(ScrollView*)
{
    if (m_isAnimating)
        return;
    if (m_msgTextField && m_msgTextField->isFirstResponder())
        m_msgTextField->resignFirstResponder();
}
