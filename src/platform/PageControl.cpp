/*
 * Draws a centred row of page dots and turns a tap into a step of one page. The setters clamp the
 * page into range and repaint without sending an event; only a tap that really changes the page
 * sends ValueChanged. Drawing and hit testing compute the row's left edge the same way and must
 * stay in step.
 */
#include "PageControl.h"

#include "Touch.h"

#include <QPainter>
#include <algorithm>

namespace {
constexpr double kDot = 7;
constexpr double kSpacing = 9;
constexpr double kHeight = 36;
}

PageControl::PageControl(const QRectF& frame, QWidget* parent)
    : Control(frame, parent)
{
}

void PageControl::setNumberOfPages(int pages)
{
    m_pages = std::max(0, pages);
    // With no pages the upper limit is 0 rather than -1, which keeps the clamp range valid.
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
    update();
}

void PageControl::setCurrentPage(int page)
{
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
    update();
}

QSizeF PageControl::sizeForNumberOfPages(int pageCount)
{
    const int n = std::max(0, pageCount);
    // Three pages need 21 for dots, 18 for the gaps and 18 for the ends, so 57.
    return QSizeF(n > 0 ? n * kDot + (n - 1) * kSpacing + 2 * kSpacing : 0, kHeight);
}

void PageControl::endTracking(const Touch& touch)
{
    Control::endTracking(touch);
    if (!isTouchInside() || m_pages < 2)
        return;
    const QPointF at = touch.locationInView(this);
    const double totalWidth = m_pages * kDot + (m_pages - 1) * kSpacing;
    const double x0 = (frame().width() - totalWidth) / 2;
    const double currentCentre = x0 + m_current * (kDot + kSpacing) + kDot / 2;
    const int before = m_current;
    // With three pages in a width of 100 the row starts at 30.5 and the middle dot is centred on
    // 50; a tap at exactly 50 does nothing.
    if (at.x() > currentCentre)
        setCurrentPage(m_current + 1);
    else if (at.x() < currentCentre)
        setCurrentPage(m_current - 1);
    // On the first or last page the clamp can leave the page as it was, and then no event goes
    // out.
    if (m_current != before)
        sendActionsForControlEvents(ValueChanged);
}

void PageControl::draw(QPainter& painter)
{
    Control::draw(painter);
    if (m_pages == 0 || (m_hidesForSingle && m_pages == 1))
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double totalWidth = m_pages * kDot + (m_pages - 1) * kSpacing;
    const double x0 = (frame().width() - totalWidth) / 2;
    const double y0 = (frame().height() - kDot) / 2;
    for (int i = 0; i < m_pages; ++i) {
        painter.setBrush(i == m_current ? QColor(255, 255, 255) : QColor(255, 255, 255, 90));
        painter.drawEllipse(QRectF(x0 + i * (kDot + kSpacing), y0, kDot, kDot));
    }
}
