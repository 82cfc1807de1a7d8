/*
 * Draws a text inside the view's bounds, wrapped or on one line, and for a figure picks the size
 * and form that fit the width. Setters store their value, ask for a repaint and, where the fitted
 * form may change, call refitFigure, which signals a new form. No fitted font is cached:
 * displayedFont, displayedText and draw work it out anew from the text, the font and the bounds,
 * so they agree only while they fit with the same arguments.
 */
#include "Label.h"

#include "FigureRule.h"
#include "TextBound.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>

namespace {

// The font shrunk a pixel at a time until the text fits the width, or
// reaches the minimum size.
QFont shrunkToFit(QFont f, const QString& text, double width, double minimumSize)
{
    // A font set in points has a pixel size of -1; its point size is then taken as pixels. A text
    // still too wide at the minimum comes back at that size, so the caller has to measure or cut
    // it.
    int px = f.pixelSize() > 0 ? f.pixelSize() : int(std::lround(f.pointSizeF()));
    while (px > minimumSize && QFontMetricsF(f).horizontalAdvance(text) > width) {
        --px;
        f.setPixelSize(px);
    }
    return f;
}

// Every number of a figure rounded to a whole one as printf's "%.0f" rounds
// it; a number that rounds to zero loses its sign ("-0.4%" reads "0%"), and
// one that then passes the figure bound makes the whole figure a dash.
QString withoutDecimals(const QString& text)
{
    // Digits are needed on both sides of the point, so whole numbers, units and "%" are copied
    // through unchanged.
    static const QRegularExpression number(QStringLiteral("([-+]?)(\\d+)\\.(\\d+)"));
    QString out;
    qsizetype from = 0;
    auto it = number.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        const double magnitude = (m.captured(2) + QLatin1Char('.') + m.captured(3)).toDouble();
        const QString whole = FigureRule::written(m.captured(1) == QLatin1String("-") ? -magnitude : magnitude, 0);
        if (whole.isNull())
            return FigureRule::dash();
        // The plus is matched apart from the digits and has to be put back by hand: "+2.6%"
        // becomes "+3%", while "+0.4%" becomes "0%".
        const bool plus = m.captured(1) == QLatin1String("+") && !FigureRule::readsAsZero(whole);
        out += (plus ? QStringLiteral("+") : QString()) + whole;
        from = m.capturedEnd();
    }
    out += text.mid(from);
    return out;
}

} // namespace

QString Label::fitFigure(const QString& text, const QString& withoutDecimals, QFont& font, double width, bool shrink,
                         double withDecimals, double whole)
{
    // Each try overwrites font, so every candidate starts again from this full size. The form
    // without decimals may therefore end up larger than the one that failed before it.
    const QFont original = font;
    const auto fits = [&](const QString& candidate, double minimumSize) {
        font = shrink ? shrunkToFit(original, candidate, width, minimumSize) : original;
        return QFontMetricsF(font).horizontalAdvance(candidate) <= width;
    };
    if (text.isEmpty() || fits(text, withDecimals))
        return text;
    // A figure without decimals to drop ("1000000") still shrinks on to the
    // floor below the size its decimals would have been kept to.
    const QString rounded = withoutDecimals.isNull() ? ::withoutDecimals(text) : withoutDecimals;
    if (fits(rounded, whole))
        return rounded;
    const QString dash = FigureRule::dash();
    // Called only to leave font at the dash's size; the dash is returned whether it fits or not.
    fits(dash, whole);
    return dash;
}

double Label::readableFontSize(double fontSize)
{
    // For a font of 17 this is 12.75, rounded to 13.
    return std::round(fontSize * 0.75);
}

QFont Label::systemFont(double pointSize, bool bold)
{
    // Qt refuses a pixel size of zero or less, hence the floor of 1 below.
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    // Points here are pixels: the phone's font sizes are pixel sizes.
    f.setPixelSize(std::max(1, int(std::lround(pointSize))));
    f.setBold(bold);
    return f;
}

void Label::loadSystemFont()
{
    // A Chinese character and a digit: the hinter sets up each script
    // the first time one of its glyphs is loaded.
    QFontMetricsF(systemFont(17)).horizontalAdvance(QStringLiteral("登1"));
    // The font Qt's line editor lays out its empty text with as it is made.
    QFontMetricsF(QFont()).ascent();
}

Label::Label(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
    , m_font(systemFont(17))
{
    setUserInteractionEnabled(false);
}

void Label::setText(const QString& text)
{
    // The same text may still draw differently when setFigure had given its own form without
    // decimals, so that also counts as a change.
    const bool same = m_text == text && m_withoutDecimals.isNull();
    m_text = text;
    m_withoutDecimals = QString();
    if (!same)
        update();
    refitFigure(true);
}

void Label::setFigure(const QString& text, const QString& withoutDecimals)
{
    m_text = text;
    // Never null once given: a null one would fall back to the text.
    m_withoutDecimals = withoutDecimals.isEmpty() ? FigureRule::dash() : withoutDecimals;
    update();
    refitFigure(true);
}

void Label::setFont(const QFont& font)
{
    m_font = font;
    update();
    refitFigure(false);
}

void Label::setTextColor(const QColor& c)
{
    m_color = c;
    update();
}

void Label::setShadowColor(const QColor& c)
{
    m_shadow = c;
    update();
}

void Label::setShadowOffset(const QPointF& o)
{
    m_shadowOffset = o;
    update();
}

void Label::setTextAlignment(Qt::Alignment a)
{
    // Vertical flags are dropped, since draw centres the lines vertically itself.
    m_align = a & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setNumberOfLines(int n)
{
    m_lines = std::max(0, n);
    update();
    refitFigure(false);
}

void Label::setAdjustsFontSizeToFitWidth(bool on)
{
    m_shrink = on;
    update();
    refitFigure(false);
}

void Label::setMinimumFontSize(double size)
{
    m_minSize = size;
    // Tells a minimum of 8 that a caller asked for from the default 8, which a figure's sizes
    // ignore.
    m_minSizeSet = true;
    update();
    refitFigure(false);
}

void Label::setShowsFigure(bool on)
{
    m_figure = on;
    update();
    refitFigure(false);
}

// With a font of 17 and no minimum this gives 10; a font of 9 stays 9; a minimum of 8 gives 8, and
// one of 12 still gives 10.
double Label::figureSizeWhole() const
{
    const double size = m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF();
    const double legible = std::min(size, kLegibleFontSize);
    return m_minSizeSet ? std::min(m_minSize, legible) : legible;
}

// A font of 17 without a minimum gives 13. For a font of 11 three quarters would be 8, below the
// 10 that the whole form stops at, so the larger of the two is taken.
double Label::figureSizeWithDecimals() const
{
    const double size = m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF();
    return std::max(m_minSizeSet ? m_minSize : readableFontSize(size), figureSizeWhole());
}

void Label::refitFigure(bool always)
{
    if (!m_figure)
        return;
    const QString shown = displayedText();
    if (!always && shown == m_shownFigure)
        return;
    // Stored before the signal, so that a slot changing the font or the width compares against the
    // new form and signals again only on a real change.
    m_shownFigure = shown;
    emit displayedFigureChanged(shown);
}

void Label::layoutSubviews()
{
    // The fit depends on the width, which can change without any setter of the label being called.
    refitFigure(false);
}

QString Label::shownText() const
{
    const qsizetype length = m_lines == 0 ? TextBound::kReadingLength : m_lines * TextBound::kLineLength;
    return TextBound::elided(m_text, length);
}

QFont Label::displayedFont() const
{
    QFont f = m_font;
    if (m_lines != 1 || m_text.isEmpty())
        return f;
    if (m_figure) {
        // Only the font left in f is wanted here. displayedText makes the same call for the text,
        // and the two have to keep the same arguments or the text would be drawn at a size it was
        // not fitted to.
        fitFigure(shownText(), m_withoutDecimals, f, bounds().width(), m_shrink, figureSizeWithDecimals(),
                  figureSizeWhole());
        return f;
    }
    if (!m_shrink)
        return f;
    return shrunkToFit(f, shownText(), bounds().width(), m_minSize);
}

QString Label::displayedText() const
{
    if (m_lines != 1)
        return shownText();
    QFont f = m_font;
    if (m_figure)
        return fitFigure(shownText(), m_withoutDecimals, f, bounds().width(), m_shrink, figureSizeWithDecimals(),
                         figureSizeWhole());
    // Measured with the shrunk font, so "…" appears only where the text is too wide even at the
    // minimum size.
    return QFontMetricsF(displayedFont()).elidedText(shownText(), Qt::ElideRight, bounds().width());
}

QSizeF Label::sizeThatFits(const QSizeF& size) const
{
    // Measures with the set font, not the shrunk one: the answer is the room the text wants at
    // full size. One line ignores the offered size altogether.
    const QFontMetricsF fm(m_font);
    const QString text = shownText();
    if (m_lines == 1 || text.isEmpty())
        return QSizeF(std::ceil(fm.horizontalAdvance(text)), std::ceil(fm.height()));
    // A width of zero or less means no limit.
    const double width = size.width() > 0 ? size.width() : 10000;
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    double h = r.height();
    if (m_lines > 0)
        h = std::min(h, fm.lineSpacing() * m_lines);
    return QSizeF(std::ceil(r.width()), std::ceil(h));
}

void Label::draw(QPainter& p)
{
    if (m_text.isEmpty())
        return;
    const QFont f = displayedFont();
    const QFontMetricsF fm(f);
    const QRectF b = bounds();
    p.setFont(f);

    QStringList lines;
    if (m_lines == 1) {
        lines << displayedText();
    } else {
        // With no line count the height decides: 50 high at a spacing of 20 gives 2 lines, and a
        // view lower than one line still gets one.
        const int maxLines = m_lines > 0 ? m_lines : std::max(1, int(b.height() / fm.lineSpacing()));
        // A line feed starts a new line; each paragraph wraps on its own.
        const QStringList paragraphs = shownText().split(QLatin1Char('\n'));
        for (const QString& paragraph : paragraphs) {
            if (paragraph.isEmpty()) {
                // Keeps the height of a blank line between paragraphs.
                lines << QString();
                continue;
            }
            QTextLayout layout(paragraph, f);
            QTextOption opt;
            opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(opt);
            layout.beginLayout();
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(b.width());
                // The space left at a wrap would count in the line's width and push centred or
                // right-aligned text aside.
                lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
        }
        if (lines.size() > maxLines) {
            // Everything from the last allowed line on is joined and cut to one width. Of 4 lines
            // with room for 2, the first stays and the other three become the second.
            const QString rest = QStringList(lines.mid(maxLines - 1)).join(QString());
            lines = lines.mid(0, maxLines - 1);
            lines << fm.elidedText(rest, Qt::ElideRight, b.width());
        }
    }
    // Leading is the gap between lines, and the last line has none after it: two lines with a
    // spacing of 22 and a leading of 2 take 42. A block taller than the view sticks out equally
    // above and below.
    const double total = fm.lineSpacing() * lines.size() - fm.leading();
    double y = b.top() + (b.height() - total) / 2;
    for (const QString& line : lines) {
        const double w = fm.horizontalAdvance(line);
        double x = b.left();
        if (m_align & Qt::AlignHCenter)
            x = b.left() + (b.width() - w) / 2;
        else if (m_align & Qt::AlignRight)
            x = b.right() - w;
        // drawText places the baseline, not the top, at the point given.
        const QPointF base(x, y + fm.ascent());
        // The shadow goes first so that the text covers it; the default colour is fully
        // transparent and skips it.
        if (m_shadow.alpha() > 0) {
            p.setPen(m_shadow);
            p.drawText(base + m_shadowOffset, line);
        }
        p.setPen(m_color);
        p.drawText(base, line);
        y += fm.lineSpacing();
    }
}
