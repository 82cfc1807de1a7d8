/*
 * Gives the pages of a portfolio's pager their common frame, content view, visit logging and link
 * to the holder. loadView() builds the root and asks makeContentView() for the content, then
 * viewDidLoad() has the subclass fill it through configSubViews(). A reloaded portfolio travels
 * back through showOnHolder(), so the holder passes it on.
 */
#include "TYPFPageViewController.h"

#include "Analytics.h"
#include "Screen.h"
#include "TYPFDetailPageHolder.h"

TYPFPageViewController::TYPFPageViewController(const QString& nibName, const QString& analyticsPageName,
                                               QObject* parent)
    : ViewController(nibName, parent)
    , m_analyticsPageName(analyticsPageName)
{
}

void TYPFPageViewController::loadView()
{
    // The page's frame: the pager's area below the bars.
    const QRectF frame(0, 0, Screen::kWidth, Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight);
    auto* root = new View(frame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Called here and not in the constructor, where a virtual call would not reach the subclass's
    // override.
    m_contentView = makeContentView(root->bounds());
    m_contentView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_contentView);
    setView(root);
}

ScrollView* TYPFPageViewController::makeContentView(const QRectF& bounds)
{
    auto* scrollView = new ScrollView(bounds);
    scrollView->setObjectName(QStringLiteral("scrollView"));
    return scrollView;
}

void TYPFPageViewController::viewDidLoad()
{
    configSubViews();
}

void TYPFPageViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(m_analyticsPageName);
}

void TYPFPageViewController::viewWillDisappear(bool)
{
    // Must use the same name as the begin call, or the visit is not closed.
    Analytics::endLogPageView(m_analyticsPageName);
}

void TYPFPageViewController::configScrollView()
{
    m_contentView->setBackgroundColor(view()->backgroundColor());
    m_contentView->setAutoresizingMask(view()->autoresizingMask());
    // The content height follows the screen and not the subviews, so anything placed lower cannot
    // be scrolled to.
    m_contentView->setContentSize(QSizeF(view()->frame().width(), Screen::kHeight - 64));
    m_contentView->setScrollEnabled(true);
    m_contentView->setShowsVerticalScrollIndicator(true);
}

void TYPFPageViewController::showOnHolder(const TYPortfolioEntity& portfolio)
{
    // The holder is tracked by a QPointer, so one that is gone or of another type makes the cast
    // null and nothing is shown.
    if (auto* holder = dynamic_cast<TYPFDetailPageHolder*>(m_baseController.data()))
        holder->updateDisplay(portfolio);
}
