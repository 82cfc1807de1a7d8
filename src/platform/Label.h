#pragma once
#include "View.h"

#include <QColor>
#include <QFont>

// A text drawn by the view itself: one line or several, optional shadow,
// optionally shrinking its font to fit the width. Labels take no touches.
class Label : public View
{
    Q_OBJECT
public:
    explicit Label(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor& c);
    QColor shadowColor() const { return m_shadow; }
    void setShadowColor(const QColor& c);
    QPointF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QPointF& o);
    // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight; text is centred vertically.
    Qt::Alignment textAlignment() const { return m_align; }
    void setTextAlignment(Qt::Alignment a);
    // 0: as many lines as the height allows.
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int n);
    bool adjustsFontSizeToFitWidth() const { return m_shrink; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumFontSize() const { return m_minSize; }
    void setMinimumFontSize(double size) { m_minSize = size; update(); }
    // A figure (a number with its sign, unit or "%") is never cut with "…":
    // "1234…" reads as another number. Where it does not fit, it shrinks to
    // the minimum font size (when the label shrinks at all), then loses its
    // decimals ("1234568%" for "1234567.89%"), and where even that is too
    // wide it reads as "--". One line only; names keep ending in "…".
    bool showsFigure() const { return m_figure; }
    void setShowsFigure(bool on);
    // The font actually drawn (smaller when shrunk to fit).
    QFont displayedFont() const;
    // The text actually drawn on one line: the text, cut with "…" where it
    // does not fit, or for a figure its fitted form. On several lines, the
    // text the lines are laid out from.
    QString displayedText() const;
    // A figure fitted to width as a figure label draws it: the text and the
    // font, shrunk to no less than minimumSize when shrink is on. For views
    // that draw figures themselves.
    static QString fitFigure(const QString& text, QFont& font, double width, bool shrink, double minimumSize);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    // The system font of the phone at a point size.
    static QFont systemFont(double pointSize, bool bold = false);
    // Loads the system font as a screen's text first needs it: Qt's font
    // list, the font file and the glyph tables of its two scripts. Worth
    // doing where the launch would otherwise wait.
    static void loadSystemFont();

protected:
    void draw(QPainter& painter) override;

private:
    // The text as far as the label could ever show it, cut by characters
    // before any measuring: a line's worth for each line, and a reading's
    // worth where the height decides the lines. text() keeps what was set.
    QString shownText() const;

    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    QColor m_shadow = QColor(0, 0, 0, 0);
    QPointF m_shadowOffset = QPointF(0, -1);
    Qt::Alignment m_align = Qt::AlignLeft;
    int m_lines = 1;
    bool m_shrink = false;
    bool m_figure = false;
    double m_minSize = 8;
};
