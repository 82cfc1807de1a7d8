/*
 * Builds the views and texts that the portfolio detail pages have in common, through static
 * functions that keep no state between calls. The view builders return new objects without a
 * parent, which the caller must add to its own view. Overlays go onto a view the caller passes,
 * and a null view is ignored. A reply is read by parsePortfolio() into an entity, which
 * lastTransText(), percent() and toneColor() help to turn into display text and colour.
 */
#include "TYPFPageStyle.h"

#include "Button.h"
#include "CFormat.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYFigureText.h"
#include "TYPortfolioService.h"
#include "TextBound.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A failure without an error key still says that the request failed.
const QString kRequestFailedKey = QStringLiteral("REQUEST_FAILED");
}

Label* TYPFPageStyle::label(const QRectF& frame, double fontSize, bool bold, const QColor& color, const QString& text)
{
    auto* l = new Label(frame);
    l->setFont(Label::systemFont(fontSize, bold));
    l->setTextColor(color);
    l->setTextAlignment(Qt::AlignHCenter);
    l->setBackgroundColor(Color::clear());
    l->setText(text);
    return l;
}

Label* TYPFPageStyle::valueLabel(const QRectF& frame, double fontSize, bool bold, const QColor& color,
                                 const QString& text)
{
    Label* l = label(frame, fontSize, bold, color, text);
    // Figures vary in length, so the font shrinks instead of the text being cut at the frame.
    l->setAdjustsFontSizeToFitWidth(true);
    return l;
}

View* TYPFPageStyle::panel(double width)
{
    const Image background = Images::named(QStringLiteral("master_menu_background.png"));
    // An image 200 high gives a panel 220 high, and the picture is stretched over the extra 20.
    const double height = background.size().height() + 20;
    auto* panel = new View(QRectF(0, 110, width, height));
    auto* picture = new ImageView(QRectF(0, 0, width, height));
    picture->setObjectName(QStringLiteral("panelBackground"));
    picture->setImage(background);
    picture->setContentMode(ImageView::ScaleToFill);
    picture->setAutoresizingMask(View::FlexibleWidth);
    panel->addSubview(picture);
    return panel;
}

double TYPFPageStyle::addDivider(View* panel)
{
    const Image line = Images::named(QStringLiteral("line2.png"));
    const QSizeF size = line.size();
    // Measured from the panel's present height, so the panel needs its final size first: a height
    // of 220 puts the line at 160. The top is returned so that the caller can place views relative
    // to the line.
    const double top = panel->frame().height() - 60;
    auto* divider = new ImageView(QRectF((panel->frame().width() - size.width()) / 2, top, size.width(), size.height()));
    divider->setObjectName(QStringLiteral("divider"));
    divider->setImage(line);
    panel->addSubview(divider);
    return top;
}

Button* TYPFPageStyle::wideButton(double width, const QString& title)
{
    const Image normal = Images::named(QStringLiteral("verify_button.png"));
    const QSizeF size = normal.size();
    // On a screen 568 high, a 40-high image puts the top at 429 and the bottom at 469, which is 99
    // above the screen's end.
    auto* button = new Button(QRectF((width - size.width()) / 2, Screen::kHeight - 99 - size.height(), size.width(),
                                     size.height()));
    button->setBackgroundImage(normal, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("verify_button_press.png")), Control::Highlighted);
    button->setTitle(title, Control::Normal);
    button->setTitleColor(Qt::white, Control::Normal);
    button->setTitleShadowColor(Qt::black, Control::Normal);
    button->titleLabel()->setShadowOffset(QPointF(0, -1));
    button->titleLabel()->setFont(Label::systemFont(18, true));
    return button;
}

View* TYPFPageStyle::columnHeader(double width, const QList<QPair<QString, QRectF>>& titles)
{
    auto* header = new View(QRectF(0, 0, width, 21));
    header->setAutoresizingMask(View::FlexibleWidth);
    auto* bar = new ImageView(QRectF(0, 0, width, 21));
    bar->setImage(Images::named(QStringLiteral("bg_titlebar.png")));
    bar->setContentMode(ImageView::ScaleToFill);
    bar->setAutoresizingMask(View::FlexibleWidth);
    // The bar goes in before the titles, so that they are drawn over it.
    header->addSubview(bar);
    for (const auto& [text, frame] : titles) {
        Label* title = valueLabel(frame, 12, false, headingGrey(), text);
        title->setShadowColor(headingShadow());
        title->setShadowOffset(QPointF(0, 1));
        header->addSubview(title);
    }
    return header;
}

ImageView* TYPFPageStyle::rowSeparator(double width, double rowHeight)
{
    // A row 44 high has its line from 42 to 44. The flexible top margin set below keeps it at the
    // bottom edge when the row's height changes.
    auto* line = new ImageView(QRectF(0, rowHeight - 2, width, 2));
    line->setObjectName(QStringLiteral("rowSeparator"));
    line->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
    line->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    return line;
}

void TYPFPageStyle::showText(View* view, const QString& text, double seconds)
{
    if (!view)
        return;
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(text);
    // The overlay is left to take itself down after the delay; the caller keeps no handle to it.
    hud->hide(true, seconds);
}

void TYPFPageStyle::showSpinner(View* view)
{
    if (!view)
        return;
    // Nothing here ends the spinner, so whoever shows it must see that it is hidden.
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(ProgressHUD::Indeterminate);
    hud->setDimBackground(true);
}

void TYPFPageStyle::showFailure(View* view, const QString& returnCode)
{
    // A failed reply carries an error key in place of data. Callers may pass an empty string when
    // they have no key, as for a reply that could not be read.
    const QString key = returnCode.isEmpty() ? kRequestFailedKey : returnCode;
    showText(view, LocalizedStrings::localizedString(key), 1.0);
}

bool TYPFPageStyle::parsePortfolio(const QString& returnCode, TYPortfolioEntity* portfolio)
{
    // Empty or malformed text gives a null document, so the one test below rejects it together
    // with a top-level array. On false, *portfolio is left as it was.
    const QJsonDocument doc = QJsonDocument::fromJson(returnCode.toUtf8());
    if (!doc.isObject())
        return false;
    // The list parser is reused by wrapping the single object in an array of one.
    const QList<TYPortfolioEntity> parsed = TYPortfolioService::parsePortfolioListString(QJsonArray{doc.object()});
    if (parsed.isEmpty())
        return false;
    *portfolio = parsed.last();
    return true;
}

QString TYPFPageStyle::lastTransText(const TYPortfolioEntity& portfolio)
{
    if (!portfolio.hasLastTransaction())
        return QStringLiteral("暂无记录");
    const TYTransactionEntity trade = portfolio.lastTransaction();
    // Only "SELL" reads as a sale; any other type is shown as a purchase.
    const QString side = trade.type() == QLatin1String("SELL") ? QStringLiteral("卖出") : QStringLiteral("买入");
    // The trade's name set apart: a direction mark it carries stays within it.
    const QString name = portfolio.subscribed() ? TextBound::isolated(trade.name()) : QStringLiteral("XXXX");
    // All four texts go into one arg() call, which fills the places in a single pass, so a "%1"
    // inside a name is not replaced in turn. A non-subscriber might see "09:30 卖出 (XXXX) 5手".
    return QStringLiteral("%1 %2 (%3) %4手").arg(trade.tr_time(), side, name, TYFigureText::count(trade.amount()));
}

QString TYPFPageStyle::percent(double rate)
{
    return TYFigureText::percent(rate, 2);
}

QColor TYPFPageStyle::toneColor(double value, int decimals)
{
    // Pass the same number of decimals as the figure is printed with, so that colour and digits
    // agree.
    return toneColor(TYFigureText::tone(value, decimals));
}

QColor TYPFPageStyle::toneColor(TYFigureText::Tone tone)
{
    switch (tone) {
    case TYFigureText::Tone::Gain:
        return red();
    case TYFigureText::Tone::Loss:
        return green();
    // Catches every tone that is neither gain nor loss, so a missing figure gets no colour of its
    // own.
    default:
        return grey();
    }
}
