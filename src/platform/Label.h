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
    // The least size a shrinking label goes down to (8 unless set).
    double minimumFontSize() const { return m_minSize; }
    void setMinimumFontSize(double size);
    // A figure (a number with its sign, unit or "%") is never cut with "…":
    // "1234…" reads as another number. Where it does not fit, it shrinks
    // (when the label shrinks at all) with its decimals down to its readable
    // size: the minimum font size where one is set, otherwise three quarters
    // of its font (smaller, decimals are no longer read at a glance). Below
    // that it loses its decimals ("1234568%" for "1234567.89%") and shrinks
    // on to the legible floor (kLegibleFontSize, or a minimum set below it);
    // only where even that is too wide, or the figure passes the figure bound
    // (FigureRule), does it read as "--". One line only; names keep ending in
    // "…".
    bool showsFigure() const { return m_figure; }
    void setShowsFigure(bool on);
    // A figure written by its writer twice from the same values: with its
    // decimals, and without them. The second is drawn where the first does
    // not fit, so that it is rounded once, from the value ("2.5049" is "3"),
    // never from the rounded text ("2.50" would give "2"). A figure given by
    // setText alone drops the decimals of its text. A label that does not
    // show figures draws the text as any other.
    void setFigure(const QString& text, const QString& withoutDecimals);
    // The font actually drawn (smaller when shrunk to fit).
    QFont displayedFont() const;
    // The text actually drawn on one line: the text, cut with "…" where it
    // does not fit, or for a figure its fitted form. On several lines, the
    // text the lines are laid out from.
    QString displayedText() const;
    // A figure fitted to width as a figure label draws it: the text, shrunk
    // to no less than withDecimals; too wide, withoutDecimals (a null one is
    // the text without its decimals), shrunk to no less than whole; too wide
    // again, the dash. Only shrink shrinks.
    static QString fitFigure(const QString& text, const QString& withoutDecimals, QFont& font, double width,
                             bool shrink, double withDecimals, double whole);
    // The least size a figure is drawn at, unless a smaller minimum is set:
    // smaller, a digit is no longer told from its neighbour (3 from 8). A
    // font already smaller keeps its size.
    static constexpr double kLegibleFontSize = 10;
    // Three quarters of a font size (10 px for 13): the size a figure
    // keeps its decimals down to where no minimum is set.
    static double readableFontSize(double fontSize);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    // The system font of the phone at a point size.
    static QFont systemFont(double pointSize, bool bold = false);
    // Loads the system font as a screen's text first needs it: Qt's font
    // list, the font file and the glyph tables of its two scripts. Worth
    // doing where the launch would otherwise wait.
    static void loadSystemFont();

signals:
    // What a figure label draws changed: a new figure, or the same one fitted
    // to a new width or font ("-0.40%" drawn "0%"). Colours and arrows that go
    // with the figure follow it. Also sent for every figure set, changed or not.
    void displayedFigureChanged(const QString& shown);

protected:
    void draw(QPainter& painter) override;
    void layoutSubviews() override;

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
    // The sizes a figure shrinks to, with its decimals and without them.
    double figureSizeWithDecimals() const;
    double figureSizeWhole() const;
    // Tells what a figure label draws when it changed, or always.
    void refitFigure(bool always);

    bool m_figure = false;
    double m_minSize = 8;
    bool m_minSizeSet = false;
    // The figure without its decimals as its writer wrote it; null: taken from the text.
    QString m_withoutDecimals;
    QString m_shownFigure;
};
