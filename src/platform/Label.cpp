#include "Label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

QFont Label::systemFont(double pointSize, bool bold)
{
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
    if (m_text == text)
        return;
    m_text = text;
    update();
}

void Label::setFont(const QFont& font)
{
    m_font = font;
    update();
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
    m_align = a & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setNumberOfLines(int n)
{
    m_lines = std::max(0, n);
    update();
}

void Label::setAdjustsFontSizeToFitWidth(bool on)
{
    m_shrink = on;
    update();
}

QFont Label::displayedFont() const
{
    QFont f = m_font;
    if (!m_shrink || m_lines != 1 || m_text.isEmpty())
        return f;
    const double width = bounds().width();
    int px = f.pixelSize() > 0 ? f.pixelSize() : int(std::lround(f.pointSizeF()));
    while (px > m_minSize && QFontMetricsF(f).horizontalAdvance(m_text) > width) {
        --px;
        f.setPixelSize(px);
    }
    return f;
}

QSizeF Label::sizeThatFits(const QSizeF& size) const
{
    const QFontMetricsF fm(m_font);
    if (m_lines == 1 || m_text.isEmpty())
        return QSizeF(std::ceil(fm.horizontalAdvance(m_text)), std::ceil(fm.height()));
    const double width = size.width() > 0 ? size.width() : 10000;
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere, m_text);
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
        lines << fm.elidedText(m_text, Qt::ElideRight, b.width());
    } else {
        const int maxLines = m_lines > 0 ? m_lines : std::max(1, int(b.height() / fm.lineSpacing()));
        // A line feed starts a new line; each paragraph wraps on its own.
        const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
        for (const QString& paragraph : paragraphs) {
            if (paragraph.isEmpty()) {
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
                lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
        }
        if (lines.size() > maxLines) {
            const QString rest = QStringList(lines.mid(maxLines - 1)).join(QString());
            lines = lines.mid(0, maxLines - 1);
            lines << fm.elidedText(rest, Qt::ElideRight, b.width());
        }
    }
    const double total = fm.lineSpacing() * lines.size() - fm.leading();
    double y = b.top() + (b.height() - total) / 2;
    for (const QString& line : lines) {
        const double w = fm.horizontalAdvance(line);
        double x = b.left();
        if (m_align & Qt::AlignHCenter)
            x = b.left() + (b.width() - w) / 2;
        else if (m_align & Qt::AlignRight)
            x = b.right() - w;
        const QPointF base(x, y + fm.ascent());
        if (m_shadow.alpha() > 0) {
            p.setPen(m_shadow);
            p.drawText(base + m_shadowOffset, line);
        }
        p.setPen(m_color);
        p.drawText(base, line);
        y += fm.lineSpacing();
    }
}
