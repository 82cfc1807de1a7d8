/*
 * Shows a column of rows and makes the chosen row's controller the content of the reveal
 * container. Both constructors end in attach(), which registers the menu with the container and
 * selects row 0. A tap goes through didSelectRowAtIndexPath() to selectRowAtIndexPath(), which
 * swaps the content, and then the menu is hidden. Controllers are fetched through
 * controllerAtRow(), which runs the maker at most once per row. Selection works before the view
 * exists: m_rows is empty until loadView(), which then marks the row already selected.
 */
#include "SideMenuController.h"

#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "RevealController.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "View.h"

namespace {
const QColor kMenuBackground(38, 38, 38);
const QColor kHeaderBackground(26, 26, 26);
const QColor kSelectedBackground(57, 57, 57);
const QColor kSeparator(52, 52, 52);
} // namespace

SideMenuController::SideMenuController(RevealController* container, const QStringList& headers,
                                       const QList<ViewController*>& controllers, const QStringList& titles,
                                       const QStringList& imageNames, QObject* parent)
    : ViewController(QString(), parent)
    , m_container(container)
    , m_headers(headers)
    , m_titles(titles)
    , m_imageNames(imageNames)
{
    for (ViewController* c : controllers)
        m_controllers.append(c);
    // Given rows count as built, null entries included, so controllerAtRow() never looks for a
    // maker, which this form does not have.
    m_built = QList<bool>(m_controllers.size(), true);
    attach(container);
}

// The number of rows comes from the titles; their controllers start out null and unbuilt.
SideMenuController::SideMenuController(RevealController* container, const QStringList& headers, RowMaker maker,
                                       const QStringList& titles, const QStringList& imageNames, QObject* parent)
    : ViewController(QString(), parent)
    , m_container(container)
    , m_headers(headers)
    , m_controllers(titles.size())
    , m_built(titles.size(), false)
    , m_maker(std::move(maker))
    , m_titles(titles)
    , m_imageNames(imageNames)
{
    attach(container);
}

void SideMenuController::attach(RevealController* container)
{
    // Without a container nothing is selected and no controller is made yet.
    if (!container)
        return;
    container->setSideMenuController(this);
    // The container owns its contents from the start, so each keeps its state.
    for (const QPointer<ViewController>& c : std::as_const(m_controllers))
        if (c && !container->childViewControllers().contains(c))
            container->addChildViewController(c);
    // In the maker form this call creates the first controller. If row 0 has none, no row is
    // selected and m_selected stays -1.
    if (controllerAtRow(0))
        selectRowAtIndexPath(0, 0, false, 0);
}

ViewController* SideMenuController::controllerAtRow(int row)
{
    if (row < 0 || row >= m_controllers.size())
        return nullptr;
    if (!m_built[row]) {
        // Marked before the maker runs, so a maker that asks for the same row gets null instead of
        // recursing. A null result is remembered too and not asked for again.
        m_built[row] = true;
        ViewController* made = m_maker ? m_maker(row) : nullptr;
        m_controllers[row] = made;
        // The new controller becomes a child of the container. Without one, a controller that has
        // no parent is parented to this menu, which then deletes it along with itself.
        if (made && m_container && !m_container->childViewControllers().contains(made))
            m_container->addChildViewController(made);
        else if (made && !made->parent())
            made->setParent(this);
    }
    // Null if the controller has been deleted since; the row is not built again.
    return m_controllers[row].data();
}

bool SideMenuController::isRowBuilt(int row) const
{
    return row >= 0 && row < m_built.size() && m_built[row];
}

void SideMenuController::loadView()
{
    auto* root = new View(Screen::bounds());
    root->setBackgroundColor(kMenuBackground);
    root->setAutoresizingMask(View::FlexibleHeight);
    const double width = RevealController::kMenuWidth;

    auto* header = new Label(QRectF(0, Screen::kStatusBarHeight, width, kHeaderHeight));
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setBackgroundColor(kHeaderBackground);
    // value(0) gives an empty text when there are no headers, and the leading spaces indent the
    // title.
    header->setText(QStringLiteral("   ") + m_headers.value(0));
    header->setFont(Label::systemFont(13, true));
    header->setTextColor(QColor(160, 160, 160));
    header->setShadowColor(QColor(0, 0, 0));
    header->setShadowOffset(QPointF(0, 1));
    root->addSubview(header);

    // Rows stack below the header: row 2 starts at the status bar height + 24 + 2 * 43, which is
    // 110 below the status bar.
    double y = Screen::kStatusBarHeight + kHeaderHeight;
    for (int row = 0; row < m_controllers.size(); ++row, y += kRowHeight) {
        auto* cell = new View(QRectF(0, y, width, kRowHeight));
        cell->setObjectName(QStringLiteral("row%1").arg(row));
        auto* icon = new ImageView(QRectF(14, (kRowHeight - 24) / 2, 24, 24));
        icon->setObjectName(QStringLiteral("icon"));
        icon->setContentMode(ImageView::ScaleAspectFit);
        // A list shorter than the rows yields an empty name here, and the icon view stays without
        // an image.
        const QString imageName = m_imageNames.value(row);
        if (!imageName.isEmpty())
            icon->setImage(Images::named(imageName));
        cell->addSubview(icon);
        // One unit shorter than the row, leaving the bottom line free for the separator; the text
        // runs from 52 to 8 short of the right edge.
        auto* title = new Label(QRectF(52, 0, width - 60, kRowHeight - 1));
        title->setObjectName(QStringLiteral("title"));
        title->setText(m_titles.value(row));
        title->setFont(Label::systemFont(16));
        title->setTextColor(Color::lightText());
        title->setShadowColor(QColor(0, 0, 0));
        title->setShadowOffset(QPointF(0, 1));
        cell->addSubview(title);
        auto* line = new View(QRectF(0, kRowHeight - 1, width, 1));
        line->setBackgroundColor(kSeparator);
        cell->addSubview(line);

        auto* tap = new TapGestureRecognizer(cell);
        // The handler holds the menu weakly and the row number by value, so each cell reports its
        // own row.
        QPointer<SideMenuController> self(this);
        tap->addTarget(this, [self, row](GestureRecognizer* g) {
            if (self && g->state() == GestureRecognizer::Recognized)
                self->didSelectRowAtIndexPath(0, row);
        });
        cell->addGestureRecognizer(tap);
        root->addSubview(cell);
        m_rows.append(cell);
    }
    setView(root);
    // The selection was usually made in the constructor, before there were rows to mark; -1 marks
    // none.
    highlight(m_selected);
}

View* SideMenuController::rowView(int row)
{
    // Called for its effect: the view has to be loaded for m_rows to be filled.
    view();
    return row >= 0 && row < m_rows.size() ? m_rows[row] : nullptr;
}

void SideMenuController::highlight(int row)
{
    // Clears the other rows as it marks one, so the previous highlight needs no separate reset; an
    // unmarked row shows the menu background.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setBackgroundColor(i == row ? QBrush(kSelectedBackground) : QBrush(Qt::NoBrush));
}

void SideMenuController::selectRowAtIndexPath(int section, int row, bool animated, int scrollPosition)
{
    Q_UNUSED(animated);
    Q_UNUSED(scrollPosition);
    ViewController* c = controllerAtRow(row);
    // A refused call leaves the previous selection and content in place.
    if (section != 0 || !c || !m_container)
        return;
    m_selected = row;
    // Before the view is loaded, only m_selected is kept, and loadView() applies it.
    if (isViewLoaded())
        highlight(row);
    m_container->setContentViewController(c);
}

void SideMenuController::didSelectRowAtIndexPath(int section, int row)
{
    // The same conditions as in selectRowAtIndexPath() are checked first, so a row without a
    // controller leaves the menu open.
    if (section != 0 || !controllerAtRow(row) || !m_container)
        return;
    // The content is exchanged before the menu starts to close, so the closing menu uncovers the
    // new screen. Tapping the row already selected closes the menu as well.
    selectRowAtIndexPath(section, row, false, 0);
    m_container->hideMenu(kHideDuration);
}
