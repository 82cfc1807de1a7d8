#pragma once
#include <QColor>
#include <QRectF>
#include <QString>

#include "TYFigureText.h"

class Button;
class ImageView;
class Label;
class QJsonValue;
class TYPortfolioEntity;
class View;

// What the portfolio detail pages share: their labels, the panel behind
// their figures, the wide button, the column headers, the overlays, and the
// reading of a portfolio reply.
class TYPFPageStyle
{
public:
    // Secondary texts of the community pages.
    static QColor grey() { return QColor(158, 158, 158); }
    static QColor headingGrey() { return QColor(139, 138, 138); }
    static QColor headingShadow() { return QColor(37, 37, 39); }
    static QColor red() { return QColor(217, 73, 45); }
    static QColor green() { return QColor(75, 170, 37); }

    // A centred label on a clear background.
    static Label* label(const QRectF& frame, double fontSize, bool bold, const QColor& color,
                        const QString& text = QString());
    // A value label: as label(), shrinking its font to fit the width.
    static Label* valueLabel(const QRectF& frame, double fontSize, bool bold, const QColor& color,
                             const QString& text = QString());

    // The panel under the figures: full width at y 110, as high as
    // "master_menu_background.png" plus 20, that image stretched behind it.
    static View* panel(double width);
    // "line2.png" at its own size, centred on the panel, its top 60 points
    // above the panel's bottom. Returns the divider's top.
    static double addDivider(View* panel);
    // The wide button under the panel: "verify_button.png" size, centred,
    // its bottom 99 points above the screen's bottom; white title, black shadow.
    static Button* wideButton(double width, const QString& title);

    // A column header of the page's width and 21 points: "bg_titlebar.png"
    // stretched behind grey 12-point titles at y 5, 11 high.
    static View* columnHeader(double width, const QList<QPair<QString, QRectF>>& titles);
    // The 2-point "line.png" divider along the bottom of a row.
    static ImageView* rowSeparator(double width, double rowHeight);

    // A text-only overlay on view, hidden after seconds.
    static void showText(View* view, const QString& text, double seconds);
    // A spinner overlay with a dimmed background.
    static void showSpinner(View* view);
    // A failed reply's message: the localised text of its key, for 1 s.
    static void showFailure(View* view, const QString& returnCode);

    // A "MobileGetPortfolio" reply: one portfolio object as plain JSON text.
    // False when the text is not a JSON object.
    static bool parsePortfolio(const QString& returnCode, TYPortfolioEntity* portfolio);
    // The portfolio's last trade: time, side, name (hidden from
    // non-subscribers) and amount, or "暂无记录".
    static QString lastTransText(const TYPortfolioEntity& portfolio);
    // "%.2f%%" of a rate from a reply, by the outside-figure rule
    // (TYFigureText): a dash when it cannot be shown, "0.00%" for a tiny one.
    static QString percent(double rate);
    // Red for a gain, green for a loss, otherwise (zero or not shown) grey.
    static QColor toneColor(double value, int decimals);
    static QColor toneColor(TYFigureText::Tone tone);
};
