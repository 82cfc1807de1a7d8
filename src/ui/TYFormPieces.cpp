#include "TYFormPieces.h"

#include "Clock.h"
#include "Color.h"
#include "EdgeInsets.h"
#include "FirstResponder.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "Notification.h"
#include "PlaceholderTextView.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYCashFlowCell.h"
#include "TableView.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace TYFormPieces {

namespace {
// Marks the divider a reused row already carries.
constexpr int kDividerTag = 4142;
const QColor kTitleColor(151, 149, 149);
} // namespace

void configRowCell(TYCashFlowCell* cell, const QString& title, double viewWidth)
{
    cell->textLabel()->setFont(Label::systemFont(19));
    cell->textLabel()->setText(title);
    cell->textLabel()->setTextColor(kTitleColor);
    cell->textLabel()->setShadowColor(Color::lightTextShadow());
    cell->textLabel()->setShadowOffset(QPointF(0, 1));
    cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    cell->setAccessoryType(TableViewCell::AccessoryNone);
    if (!cell->viewWithTag(kDividerTag)) {
        const QRectF b = cell->bounds();
        auto* divider = new ImageView(QRectF(0, b.height() - 2, b.width(), 2));
        divider->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
        divider->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
        divider->setTag(kDividerTag);
        cell->addSubview(divider);
    }
    if (Label* value = cell->dateLabel()) {
        QRectF f = value->frame();
        f.moveLeft(2 * std::floor((viewWidth - 40) / 3) + 33);
        value->setFrame(f);
        value->setText(QString());
    }
}

TextField* makeInputField(double width, double fontSize, TextField::KeyboardType keyboard, const QString& placeholder)
{
    auto* field = new TextField(QRectF(0, 0, width, kFieldHeight));
    field->setBorderStyle(TextField::BorderStyleNone);
    field->setClearButtonMode(TextField::ViewModeWhileEditing);
    field->setBackground(Images::named(QStringLiteral("inputbox.png")).resizableImageWithCapInsets(EdgeInsets{1, 10, 1, 10}));
    field->setFont(Label::systemFont(fontSize));
    field->setTextColor(Color::lightText());
    field->setAdjustsFontSizeToFitWidth(true);
    field->setTextAlignment(Qt::AlignRight);
    field->setKeyboardType(keyboard);
    field->setPlaceholder(placeholder);
    return field;
}

Label* makeDateLabel(const QString& text)
{
    auto* label = new Label(QRectF(0, 0, kDateLabelWidth, kDateLabelHeight));
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(Qt::AlignRight);
    label->setTextColor(Color::lightText());
    label->setShadowColor(Color::lightTextShadow());
    label->setShadowOffset(QPointF(0, 1));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setText(text);
    return label;
}

View* wrapDateContainer(Label* dateLabel)
{
    const double labelWidth = dateLabel->frame().width();
    auto* container = new View(QRectF(0, 0, labelWidth + 25, kDateLabelHeight));
    container->setBackgroundColor(Color::clear());
    // Taps go to the row under it, which opens the picker.
    container->setUserInteractionEnabled(false);
    container->addSubview(dateLabel);
    auto* arrow = new ImageView(QRectF(labelWidth + 17, 0, 8, kDateLabelHeight));
    arrow->setImage(Images::named(QStringLiteral("icon_arrow.png")));
    arrow->setContentMode(ImageView::ScaleAspectFit);
    container->addSubview(arrow);
    return container;
}

View* wrapRemarkFooter(double height, const QString& placeholder, QObject* delegate, PlaceholderTextView** remark)
{
    const double width = Screen::applicationFrame().width();
    auto* footer = new View(QRectF(0, 0, width, height));
    footer->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    footer->setAutoresizingMask(View::FlexibleWidth);
    auto* text = new PlaceholderTextView(QRectF(10, 10, width - 20, 100));
    text->setScrollEnabled(true);
    text->setAutoresizingMask(View::FlexibleWidth);
    text->setPlaceholder(placeholder);
    text->setDelegate(delegate);
    footer->addSubview(text);
    if (remark)
        *remark = text;
    return footer;
}

ProgressHUD* showTextHud(View* view, const QString& text)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view, true);
    if (!hud)
        return nullptr;
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(text);
    return hud;
}

namespace {
// The offset at which the input holding the keyboard shows whole in a
// visible part visibleHeight high; nullopt when it is not in the table.
std::optional<double> offsetShowingResponder(TableView* table, double visibleHeight)
{
    View* focused = FirstResponder::current();
    if (!table || !focused || !table->isAncestorOf(focused))
        return std::nullopt;
    const double top = table->bounds().top();
    const QRectF wanted = focused->convertRectToView(focused->bounds(), table);
    double y = top;
    if (wanted.bottom() > y + visibleHeight)
        y = wanted.bottom() - visibleHeight;
    // An input taller than the visible part shows its top, where typing starts.
    if (wanted.top() < y)
        y = wanted.top();
    const double lowest = table->minimumContentOffset().y();
    const double highest = table->contentSize().height() + table->contentInset().bottom - visibleHeight;
    return std::clamp(y, lowest, std::max(lowest, highest));
}
} // namespace

void fitTableToKeyboard(TableView* table, View* host, const Notification& notification, bool shown, double duration)
{
    if (!table || !host)
        return;
    const double keyboard = notification.userInfo().value(FirstResponder::kFrameBeginKey).toRectF().height();
    // On the next turn of the loop: the keyboard also goes when its field is
    // destroyed, which may happen while this very table is being torn down.
    QPointer<View> hostView(host);
    Clock::callAfter(0, table, [table, hostView, keyboard, shown, duration] {
        if (!hostView)
            return;
        QRectF f = table->frame();
        if (shown) {
            f.setHeight(std::max(0.0, hostView->bounds().height() - keyboard));
            // Scrolled before it is shortened, so the row of the input being
            // edited never leaves the visible part: a row that does gives its
            // cell, and the input with it, to another row, and the input
            // would lose the keys typed.
            const std::optional<double> y = offsetShowingResponder(table, f.height());
            if (y && *y != table->contentOffset().y())
                table->setContentOffset(QPointF(table->contentOffset().x(), *y), false);
        } else { // never past the bottom of the view, should a did-hide come without its did-show
            f.setHeight(std::min(f.height() + keyboard, hostView->bounds().height() - f.top()));
        }
        if (duration > 0)
            View::animate(duration, [table, f] { table->setFrame(f); });
        else
            table->setFrame(f);
    });
}

void keepFirstResponderInSight(TableView* table)
{
    const std::optional<double> y = offsetShowingResponder(table, table ? table->bounds().height() : 0);
    if (y && *y != table->contentOffset().y())
        table->setContentOffset(QPointF(table->contentOffset().x(), *y), true);
}

void keepInSightWhileEditing(TableView* table, const QList<TextField*>& fields)
{
    QPointer<TableView> guarded(table);
    for (TextField* field : fields) {
        if (!field)
            continue;
        field->addTarget(field, [guarded] {
            // Only while the keyboard is up: when it rises, the table is
            // shortened first and then scrolled (fitTableToKeyboard).
            if (guarded && FirstResponder::isKeyboardVisible())
                keepFirstResponderInSight(guarded);
        }, TextField::EditingDidBegin);
    }
}

} // namespace TYFormPieces
