/*
 * Puts an overlay on a view, sizes a dark box around its spinner or custom view and its two texts,
 * and fades it in and out. Changes to mode, text, custom view or keyboard all go through
 * layoutSubviews, which stores the box in m_box for draw to paint. The static functions find
 * overlays among the view's subviews. Hiding sets m_hiding and ends in done, which detaches and
 * deletes the overlay, so an overlay is used once.
 */
#include "ProgressHUD.h"

#include "ActivityIndicator.h"
#include "Clock.h"
#include "FirstResponder.h"
#include "Label.h"
#include "Notification.h"
#include "NotificationCenter.h"

#include <QPainter>
#include <QRadialGradient>

namespace {
constexpr double kMargin = 20;
constexpr double kPadding = 4;
constexpr double kFade = 0.3;
} // namespace

ProgressHUD::ProgressHUD(View* view)
    : View(view ? view->bounds() : QRectF())
    , m_indicator(new ActivityIndicator(ActivityIndicator::WhiteLarge))
    , m_label(new Label())
    , m_details(new Label())
{
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_label->setFont(Label::systemFont(16, true));
    m_label->setTextColor(Qt::white);
    m_label->setTextAlignment(Qt::AlignHCenter);
    m_details->setFont(Label::systemFont(12, true));
    m_details->setTextColor(Qt::white);
    m_details->setTextAlignment(Qt::AlignHCenter);
    m_details->setNumberOfLines(0);
    addSubview(m_indicator);
    addSubview(m_label);
    addSubview(m_details);
    m_indicator->startAnimating();
    // Transparent until show is called; constructing the overlay only attaches it.
    setAlpha(0);
    if (view)
        view->addSubview(this);
    // The box follows the keyboard, so that it stays where it can be read.
    NotificationCenter* nc = NotificationCenter::defaultCenter();
    // Capturing this is sound because the overlay is also the observer, so its entries go when it
    // is destroyed.
    for (const QString& name : {FirstResponder::kDidShowNotification, FirstResponder::kDidHideNotification})
        nc->addObserver(this, name, nullptr, [this](const Notification&) { layoutSubviews(); });
    layoutSubviews();
}

QRectF ProgressHUD::openArea() const
{
    const QRectF b = bounds();
    if (!FirstResponder::isKeyboardVisible() || window() == this)
        return b;
    // The keyboard frame is in window coordinates. With bounds from 0 to 480 and a keyboard top at
    // 264, the upper 264 remain; a top edge outside the bounds leaves the whole area.
    const double keyboardTop = convertFromWindow(FirstResponder::keyboardShownFrame().topLeft()).y();
    if (keyboardTop <= b.top() || keyboardTop >= b.bottom())
        return b;
    return QRectF(b.left(), b.top(), b.width(), keyboardTop - b.top());
}

ProgressHUD* ProgressHUD::showHUDAddedTo(View* view, bool animated)
{
    if (!view)
        return nullptr;
    auto* hud = new ProgressHUD(view);
    hud->show(animated);
    return hud;
}

QList<ProgressHUD*> ProgressHUD::allHUDsForView(View* view)
{
    QList<ProgressHUD*> out;
    if (!view)
        return out;
    // An overlay that is fading out is still a subview, so m_hiding keeps it out of the list.
    for (View* v : view->subviews())
        if (auto* hud = qobject_cast<ProgressHUD*>(v); hud && !hud->m_hiding)
            out.append(hud);
    return out;
}

ProgressHUD* ProgressHUD::HUDForView(View* view)
{
    const QList<ProgressHUD*> all = allHUDsForView(view);
    return all.isEmpty() ? nullptr : all.last();
}

bool ProgressHUD::hideHUDForView(View* view, bool animated)
{
    ProgressHUD* hud = HUDForView(view);
    if (!hud)
        return false;
    hud->hide(animated);
    return true;
}

int ProgressHUD::hideAllHUDsForView(View* view, bool animated)
{
    // Collected first, because an unanimated hide takes the overlay out of the view's subviews
    // during the loop.
    const QList<ProgressHUD*> all = allHUDsForView(view);
    for (ProgressHUD* hud : all)
        hud->hide(animated);
    return int(all.size());
}

void ProgressHUD::setMode(int mode)
{
    m_mode = mode;
    layoutSubviews();
}

QString ProgressHUD::labelText() const
{
    return m_label->text();
}

void ProgressHUD::setLabelText(const QString& text)
{
    m_label->setText(text);
    layoutSubviews();
}

QString ProgressHUD::detailsLabelText() const
{
    return m_details->text();
}

void ProgressHUD::setDetailsLabelText(const QString& text)
{
    m_details->setText(text);
    layoutSubviews();
}

void ProgressHUD::setDimBackground(bool dim)
{
    m_dim = dim;
    update();
}

void ProgressHUD::setCustomView(View* view)
{
    // Setting the same view again must stop here, or the view would be scheduled for deletion
    // while still in use.
    if (m_custom == view)
        return;
    if (m_custom)
        m_custom->deleteLater();
    m_custom = view;
    if (view)
        addSubview(view);
    layoutSubviews();
}

void ProgressHUD::layoutSubviews()
{
    if (!m_label)
        return;
    const QRectF b = bounds();
    // A view 320 wide allows 240 for text. The box adds a margin on each side to make 280, which
    // leaves 20 free at either edge.
    const double maxWidth = b.width() - 4 * kMargin;
    View* top = nullptr;
    // In mode CustomView with no view set, top stays null and the box holds only the texts.
    if (m_mode == CustomView && m_custom)
        top = m_custom;
    else if (m_mode != Text && m_mode != CustomView)
        top = m_indicator;
    m_indicator->setHidden(top != m_indicator);
    if (top == m_indicator)
        m_indicator->startAnimating();
    else
        m_indicator->stopAnimating();
    if (m_custom)
        m_custom->setHidden(top != m_custom);

    // The spinner or custom view keeps the size it already has; only its position is set below.
    QSizeF topSize = top ? top->frame().size() : QSizeF(0, 0);
    // A text wider than the box wraps, so that a message always shows whole.
    m_label->setNumberOfLines(1);
    // Measured on one line first, and only a label wider than maxWidth is measured again with
    // wrapping. An empty text takes no height and no padding.
    QSizeF labelSize = m_label->text().isEmpty() ? QSizeF(0, 0) : m_label->sizeThatFits(QSizeF());
    if (labelSize.width() > maxWidth) {
        m_label->setNumberOfLines(0);
        labelSize = m_label->sizeThatFits(QSizeF(maxWidth, 0));
    }
    labelSize.setWidth(std::min(labelSize.width(), maxWidth));
    QSizeF detailsSize = m_details->text().isEmpty() ? QSizeF(0, 0) : m_details->sizeThatFits(QSizeF(maxWidth, 0));
    detailsSize.setWidth(std::min(detailsSize.width(), maxWidth));

    double w = std::max({topSize.width(), labelSize.width(), detailsSize.width()}) + 2 * kMargin;
    double h = topSize.height() + labelSize.height() + detailsSize.height() + 2 * kMargin;
    if (top && labelSize.height() > 0)
        h += kPadding;
    if (detailsSize.height() > 0)
        h += kPadding;
    // A 40 by 40 spinner over a 60 by 20 label gives w = 100 and h = 40 + 20 + 40 + 4 = 104, so
    // the box becomes 104 square.
    if (m_mode != Text)
        w = std::max(w, h); // never narrower than tall around a spinner or mark
    const QRectF open = openArea();
    // Too low a strip above the keyboard: its top, rather than under the keys.
    const double centreY = open.height() >= h ? open.center().y() : open.top() + h / 2;
    // Centred across the whole view but vertically within the open area. If h is 104 and the strip
    // only 90, the box starts at the strip's top and runs 14 below it.
    m_box = QRectF(b.center().x() - w / 2, centreY - h / 2, w, h);
    // The bracket is the height of the contents with their padding, so what is left of h is two
    // margins and y starts one margin below the top of the box. It must use the same padding
    // conditions as h above.
    double y = m_box.top() + (h - (topSize.height() + labelSize.height() + detailsSize.height() +
                                   (top && labelSize.height() > 0 ? kPadding : 0) +
                                   (detailsSize.height() > 0 ? kPadding : 0))) / 2;
    if (top) {
        top->setFrame(QRectF(b.center().x() - topSize.width() / 2, y, topSize.width(), topSize.height()));
        y += topSize.height() + (labelSize.height() > 0 ? kPadding : 0);
    }
    m_label->setFrame(QRectF(b.center().x() - labelSize.width() / 2, y, labelSize.width(), labelSize.height()));
    y += labelSize.height() + (detailsSize.height() > 0 ? kPadding : 0);
    m_details->setFrame(QRectF(b.center().x() - detailsSize.width() / 2, y, detailsSize.width(), detailsSize.height()));
    update();
}

void ProgressHUD::draw(QPainter& p)
{
    const QRectF b = bounds();
    p.setRenderHint(QPainter::Antialiasing);
    // Clear in the centre and darkest at half the longer side; beyond that radius the end colour
    // carries on.
    if (m_dim) {
        QRadialGradient g(b.center(), std::max(b.width(), b.height()) / 2);
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, 190));
        p.fillRect(b, g);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 204));
    p.drawRoundedRect(m_box, 10, 10);
}

void ProgressHUD::touchesBegan(const Touch&)
{
    // Swallowed: nothing under the overlay is reachable while it is shown.
}

void ProgressHUD::show(bool animated)
{
    m_hiding = false;
    // Siblings added since the overlay was attached would otherwise cover it.
    if (View* parent = superview())
        parent->bringSubviewToFront(this);
    if (animated)
        View::animate(kFade, [this] { setAlpha(1); });
    else
        setAlpha(1);
}

void ProgressHUD::hide(bool animated)
{
    // A second hide during the fade is ignored, so done is not scheduled twice.
    if (m_hiding)
        return;
    m_hiding = true;
    if (!animated) {
        done();
        return;
    }
    // The overlay can be destroyed with its view during the fade, and the finish callback then
    // finds null.
    QPointer<ProgressHUD> self(this);
    View::animate(kFade, [this] { setAlpha(0); }, [self](bool) {
        if (self)
            self->done();
    });
}

void ProgressHUD::hide(bool animated, double afterDelay)
{
    QPointer<ProgressHUD> self(this);
    // m_hiding is set only when the delay has run out, so until then the overlay still counts as
    // shown and can be hidden sooner. The late call then finds it gone or already hiding.
    Clock::callAfter(afterDelay, this, [self, animated] {
        if (self)
            self->hide(animated);
    });
}

// Detaches before emitting, so a wasHidden handler no longer finds this overlay among the view's
// subviews. deleteLater keeps the object alive while the handlers run.
void ProgressHUD::done()
{
    setAlpha(0);
    removeFromSuperview();
    emit wasHidden();
    deleteLater();
}
