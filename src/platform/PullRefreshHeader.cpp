/*
 * Runs a pull-to-refresh header as a state machine: Normal while idle, Pulling once the drag
 * passes the threshold, Loading after release. The scroll view's owner forwards scroll and
 * end-of-drag calls, and the delegate says whether a load is running, when data last arrived, and
 * starts the load. The header holds its strip open through the scroll view's top inset while
 * Loading, until dataSourceDidFinishLoading is called to close it.
 */
#include "PullRefreshHeader.h"

#include "ActivityIndicator.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "PullRefreshHeaderDelegate.h"
#include "ScrollView.h"

#include <QtMath>

namespace {
const QColor kText(161, 158, 158);
const QColor kShadow(24, 24, 24);
constexpr double kSlideDuration = 0.3;
}

PullRefreshHeader::PullRefreshHeader(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    setBackgroundColor(QColor(34, 34, 36));
    setAutoresizingMask(FlexibleWidth);
    m_status = new Label(QRectF(), this);
    m_status->setFont(Label::systemFont(13, true));
    m_updated = new Label(QRectF(), this);
    m_updated->setFont(Label::systemFont(12));
    for (Label* l : {m_status, m_updated}) {
        l->setTextColor(kText);
        l->setShadowColor(kShadow);
        l->setShadowOffset(QPointF(0, 1));
        l->setTextAlignment(Qt::AlignHCenter);
        l->setAdjustsFontSizeToFitWidth(true);
        l->setBackgroundColor(QBrush(Qt::NoBrush));
    }
    m_arrow = new ImageView(Images::named(QStringLiteral("refresh_arrow.png")), this);
    m_spinner = new ActivityIndicator(ActivityIndicator::White, this);
    m_spinner->setHidesWhenStopped(true);
    setState(Normal);
    refreshLastUpdatedDate();
}

PullRefreshHeaderDelegate* PullRefreshHeader::headerDelegate() const
{
    // Null when no delegate is set or the one set does not implement the interface; callers then
    // take it that nothing is loading and there is no date.
    return m_delegate ? dynamic_cast<PullRefreshHeaderDelegate*>(m_delegate.data()) : nullptr;
}

bool PullRefreshHeader::delegateIsLoading()
{
    PullRefreshHeaderDelegate* d = headerDelegate();
    return d && d->refreshHeaderDataSourceIsLoading(this);
}

void PullRefreshHeader::layoutSubviews()
{
    const double w = frame().width();
    // Positions count up from the bottom edge, so they hold for a header of any height: with h =
    // 100 the status sits at 52 and the date at 70.
    const double h = frame().height();
    // Everything sits in the strip that shows first when the content is pulled.
    m_status->setFrame(QRectF(40, h - 48, w - 80, 20));
    m_updated->setFrame(QRectF(40, h - 30, w - 80, 20));
    const QSizeF a = m_arrow->image().size();
    m_arrow->setFrame(QRectF(25, h - 52, a.width(), a.height()));
    m_spinner->setFrame(QRectF(25, h - 38, 20, 20));
}

QString PullRefreshHeader::statusText() const
{
    return m_status->text();
}

QString PullRefreshHeader::lastUpdatedText() const
{
    return m_updated->text();
}

void PullRefreshHeader::setState(State state)
{
    m_state = state;
    switch (state) {
    case Normal:
        m_status->setText(QStringLiteral("下拉可以刷新"));
        m_arrow->setHidden(false);
        m_arrow->setRotation(0);
        m_spinner->stopAnimating();
        // The date is read again on each return to Normal, so a data source should record its new
        // date before it reports that loading has finished.
        refreshLastUpdatedDate();
        break;
    case Pulling:
        m_status->setText(QStringLiteral("松开即可刷新"));
        m_arrow->setHidden(false);
        // Half a turn, so the arrow points the other way once letting go will refresh.
        m_arrow->setRotation(M_PI);
        break;
    case Loading:
        m_status->setText(QStringLiteral("正在加载..."));
        m_arrow->setHidden(true);
        m_spinner->startAnimating();
        break;
    }
    setNeedsLayout();
}

void PullRefreshHeader::refreshLastUpdatedDate()
{
    PullRefreshHeaderDelegate* d = headerDelegate();
    const QDateTime t = d ? d->refreshHeaderDataSourceLastUpdated(this) : QDateTime();
    m_updated->setText(t.isValid() ? QStringLiteral("最后更新: ") + t.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                   : QStringLiteral("最后更新: 无"));
}

void PullRefreshHeader::setTopInset(ScrollView* scrollView, double top)
{
    EdgeInsets inset = scrollView->contentInset();
    inset.top = top;
    scrollView->setContentInset(inset);
}

void PullRefreshHeader::scrollViewDidScroll(ScrollView* scrollView)
{
    if (!scrollView)
        return;
    const double y = scrollView->contentOffset().y();
    // Offsets are negative while the content is pulled down. A pull of 10 gives an inset of 10, a
    // long pull stops at kLoadingInset, and content scrolled up past the top gives 0.
    if (m_state == Loading) {
        // Keep the spinner's strip open, but no more than it needs.
        setTopInset(scrollView, std::clamp(-y, 0.0, kLoadingInset));
        return;
    }
    // Only a drag by the finger may switch between Normal and Pulling; movement after release or
    // from code may not.
    if (!scrollView->isDragging())
        return;
    const bool loading = delegateIsLoading();
    // Both comparisons with the threshold are strict, so an offset of exactly -kThreshold leaves
    // the state alone.
    if (m_state == Pulling && y > -kThreshold && y < 0 && !loading)
        setState(Normal);
    else if (m_state == Normal && y < -kThreshold && !loading)
        setState(Pulling);
    if (scrollView->contentInset().top != 0)
        setTopInset(scrollView, 0);
}

void PullRefreshHeader::scrollViewDidEndDragging(ScrollView* scrollView)
{
    if (!scrollView)
        return;
    // Decided by the offset at release, not by m_state; exactly -kThreshold is enough to refresh.
    // A load already running is not started twice.
    if (scrollView->contentOffset().y() > -kThreshold || delegateIsLoading())
        return;
    // State and inset are set before the delegate is told, because it may finish at once and call
    // dataSourceDidFinishLoading, whose Normal must come last.
    setState(Loading);
    setTopInset(scrollView, kLoadingInset);
    if (PullRefreshHeaderDelegate* d = headerDelegate())
        d->refreshHeaderDidTriggerRefresh(this);
}

// Starts a refresh from code, without a drag. It does not ask the delegate whether a load is
// already running, so the caller has to know. Loading is set before the offset moves, so a scroll
// callback caused by that move takes the Loading branch and keeps the strip open.
void PullRefreshHeader::startRefresh(ScrollView* scrollView)
{
    if (!scrollView)
        return;
    setState(Loading);
    setTopInset(scrollView, kLoadingInset);
    scrollView->setContentOffset(QPointF(scrollView->contentOffset().x(), -kLoadingInset));
    if (PullRefreshHeaderDelegate* d = headerDelegate())
        d->refreshHeaderDidTriggerRefresh(this);
}

void PullRefreshHeader::dataSourceDidFinishLoading(ScrollView* scrollView)
{
    // Leaving Loading first matters: a scroll callback during the steps below would otherwise open
    // the inset again.
    setState(Normal);
    if (!scrollView)
        return;
    setTopInset(scrollView, 0);
    const QPointF offset = scrollView->contentOffset();
    // Slides back only if the strip is still in view; a reader who has scrolled down the content
    // stays there.
    if (offset.y() < 0)
        scrollView->setContentOffset(QPointF(offset.x(), 0), kSlideDuration);
}
