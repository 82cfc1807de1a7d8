/*
 * Judges what is on screen in three ways: by font metrics and text layouts, by the ink widgets
 * leave when rendered onto a transparent image, and by frames converted to window points. Most
 * checks return their finding and describe a failure in a string for the caller to report, whereas
 * verifyLabelsFit() fails the running test itself. Label checks measure with the font the label
 * displays, which may differ from the one it was given. The checks read the current layout and
 * scroll position, so the screen must have settled before they are called.
 */
#include "ScreenChecks.h"

#include "Button.h"
#include "FirstResponder.h"
#include "Label.h"
#include "TableView.h"
#include "TextField.h"
#include "View.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <cmath>

namespace {
// Turns an 8-bit sRGB channel into linear light by the WCAG formula: 0 gives 0 and 255 gives 1.
// Values up to 10 take the straight branch, since 10 / 255 is 0.0392.
double channel(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so white gives 1 and black 0; alpha is ignored.
double luminance(const QColor& c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The lines a label draws: line feeds, then wrapping when it may use more
// than one line.
QStringList drawnLines(const Label* label, const QFont& font)
{
    const QStringList paragraphs = ScreenChecks::drawnText(label).split('\n');
    // Line feeds still split a one-line label's text, so check() sees more lines than the one
    // allowed and reports it.
    if (label->numberOfLines() == 1)
        return paragraphs;
    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int made = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++made) {
            // The width decides where the line breaks, so it must be set before the line's start
            // and length are read.
            line.setLineWidth(label->bounds().width());
            // Trimmed, because the space left at a break would count towards the width.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        // A paragraph without any laid-out line still counts as one, so that blank lines take up
        // height.
        if (made == 0)
            lines << QString();
    }
    return lines;
}

// Adds one description for each line that is too wide and at most one for the height. An owner,
// when given, names the label in place of its text.
void check(const Label* label, const QString& owner, QStringList& out)
{
    if (!label->isShownOnScreen() || label->text().isEmpty())
        return;
    const QFont font = label->displayedFont();
    const QFontMetricsF fm(font);
    const QStringList lines = drawnLines(label, font);
    const QString name = owner.isEmpty() ? label->text() : owner;
    for (const QString& line : lines)
        if (fm.horizontalAdvance(line) > label->bounds().width() + 0.5)
            out << QStringLiteral("'%1' is %2 wide in %3 (%4)")
                       .arg(line)
                       .arg(fm.horizontalAdvance(line))
                       .arg(label->bounds().width())
                       .arg(name);
    // A line limit of 0 means no limit, so only the height can fail then.
    const int allowed = label->numberOfLines() > 0 ? label->numberOfLines() : int(lines.size());
    // The slack is half a line plus one point: two lines at a spacing of 20 need 40, so a height
    // of 29 passes and 28 does not.
    if (lines.size() > allowed || fm.lineSpacing() * lines.size() > label->bounds().height() + fm.lineSpacing() * 0.5 + 1)
        out << QStringLiteral("'%1' needs %2 lines in %3 points").arg(name).arg(lines.size()).arg(label->bounds().height());
}
} // namespace

QStringList ScreenChecks::textsThatDoNotFit(View* root)
{
    QStringList out;
    if (!root)
        return out;
    // findChildren() looks at descendants only, so a root that is itself a label is not checked.
    for (Label* label : root->findChildren<Label*>()) {
        auto* button = qobject_cast<Button*>(label->superview());
        check(label, button ? QStringLiteral("title of ") + button->objectName() : QString(), out);
    }
    return out;
}

QString ScreenChecks::drawnText(const Label* label)
{
    // A figure label allowed several lines gives its full text, not the fitted form.
    return label->showsFigure() && label->numberOfLines() == 1 ? label->displayedText() : label->text();
}

double ScreenChecks::contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter; black and
    // white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The rectangle is in image pixels, not points. Where it misses the image nothing is counted and
// the result is opaque black. Between equally frequent colours the hash's order decides, so a
// caller needs one colour that clearly leads.
QColor ScreenChecks::dominantColor(const QImage& image, const QRect& rect)
{
    QHash<QRgb, int> counts;
    const QRect r = rect.intersected(image.rect());
    // Alpha is forced to opaque, so pixels that differ only in alpha count as one colour.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    return QColor::fromRgb(best);
}

void ScreenChecks::verifyLabelsFit(View* root, LabelText measure)
{
    for (Label* label : root->findChildren<Label*>()) {
        if (!label->isShownOnScreen() || label->text().isEmpty())
            continue;
        const QFontMetricsF fm(label->displayedFont());
        const QString drawn = ScreenChecks::drawnText(label);
        // No wrapping is worked out here, unlike in drawnLines(): a label that wraps is held to
        // the width of its unwrapped lines.
        const QStringList lines = measure == LabelText::Whole ? QStringList{drawn} : drawn.split('\n');
        for (const QString& line : lines)
            QVERIFY2(fm.horizontalAdvance(line) <= label->bounds().width() + 0.5,
                     qPrintable(QString("'%1' is %2 wide in %3").arg(line).arg(fm.horizontalAdvance(line)).arg(label->bounds().width())));
        if (measure == LabelText::EachLineAndHeight)
            QVERIFY2(fm.lineSpacing() * lines.size() <= label->bounds().height() + fm.lineSpacing() * 0.5 + 1,
                     qPrintable(label->text()));
    }
}

double ScreenChecks::typedTextContrast(const QImage& window, const TextField* field)
{
    const QRectF text = field->textRect();
    // The field is laid out in points and the picture in device pixels: at a ratio of 2 the point
    // (10, 20) is the pixel (20, 40).
    const double scale = window.devicePixelRatio();
    const QPointF topLeft = field->convertToWindow(text.topLeft()) * scale;
    const QRect area = QRectF(topLeft, text.size() * scale).toAlignedRect().intersected(window.rect());
    const QColor box = dominantColor(window, area);
    // A colour against itself gives 1, the lowest ratio there is. Smoothed glyph edges blend into
    // the box, so the highest ratio comes from the solid parts of the glyphs.
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrastRatio(box, QColor::fromRgb(window.pixel(x, y) | 0xff000000)));
    return best;
}

namespace {

// Whether the editor of a field shows the character at one end of its text
// whole: drawn on nothing, the ink nearest that end lies clear of the edge
// and belongs to that character.
bool showsEnd(const TextField* field, bool first, QString* why)
{
    QLineEdit* editor = field->editor();
    // The image has one pixel per widget point, so a column found in it can be used as an x in the
    // editor.
    QImage ink(editor->size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    // Drawing also scrolls the editor to where it shows the text.
    editor->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto inked = [&ink](int x) {
        for (int y = 0; y < ink.height(); ++y)
            if (qAlpha(ink.pixel(x, y)) > 0)
                return true;
        return false;
    };
    int edge = -1;
    // Walks inward from the wanted end and stops at the first inked column: in a 100 px editor the
    // last character is sought from 99 downwards.
    for (int i = 0; i < ink.width() && edge < 0; ++i) {
        const int x = first ? i : ink.width() - 1 - i;
        if (inked(x))
            edge = x;
    }
    const auto fail = [&](const QString& reason) {
        if (why)
            *why = QStringLiteral("\"%1\" at %2 px in %3 px: %4")
                       .arg(field->text())
                       .arg(QFontInfo(editor->font()).pixelSize())
                       .arg(editor->width())
                       .arg(reason);
        return false;
    };
    if (edge < 0)
        return fail(QStringLiteral("no text drawn"));
    if (edge == (first ? 0 : ink.width() - 1))
        return fail(QStringLiteral("a character is cut at the %1 edge").arg(first ? "left" : "right"));
    // The position is a gap between characters, so "12345" must give 0 at its left end and 5 at
    // its right. An editor scrolled on by two characters gives 2 on the left and is reported as
    // showing from "345".
    const int at = editor->cursorPositionAt(QPoint(edge, editor->height() / 2));
    const QString text = field->text();
    if (first && at != 0)
        return fail(QStringLiteral("it shows from \"%1\"").arg(text.mid(at)));
    if (!first && at != text.size())
        return fail(QStringLiteral("it shows up to \"%1\"").arg(text.left(at)));
    return true;
}

} // namespace

bool ScreenChecks::showsFirstCharacter(const TextField* field, QString* why)
{
    return showsEnd(field, true, why);
}

bool ScreenChecks::showsLastCharacter(const TextField* field, QString* why)
{
    return showsEnd(field, false, why);
}

bool ScreenChecks::showsWholeText(const Label* label, QString* why)
{
    const auto fail = [&](const QString& reason) {
        if (why)
            *why = QStringLiteral("\"%1\" at %2 px in %3 px: %4")
                       .arg(label ? label->text() : QString())
                       .arg(label ? label->displayedFont().pixelSize() : 0)
                       .arg(label ? label->bounds().width() : 0)
                       .arg(reason);
        return false;
    };
    if (!label || !label->isShownOnScreen())
        return fail(QStringLiteral("not shown"));
    // One pixel per label point again, so that the inked columns convert straight to window points
    // below.
    const QSize size = label->bounds().size().toSize();
    QImage ink(size, QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    // QWidget::render() is not const, hence the cast. Drawing only children leaves out the window
    // background, which would otherwise count as ink.
    const_cast<Label*>(label)->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto inked = [&ink](int x) {
        for (int y = 0; y < ink.height(); ++y)
            if (qAlpha(ink.pixel(x, y)) > 0)
                return true;
        return false;
    };
    int left = -1;
    int right = -1;
    for (int x = 0; x < ink.width(); ++x)
        if (inked(x)) {
            if (left < 0)
                left = x;
            right = x;
        }
    if (left < 0)
        return fail(QStringLiteral("no text drawn"));
    // Text laid against an edge may start on its first column (a minus
    // sign has no bearing); ink on the far edge's column is a glyph cut there.
    const Qt::Alignment align = label->textAlignment();
    if (left == 0 && !(align & Qt::AlignLeft))
        return fail(QStringLiteral("a character is cut at the label's left edge"));
    if (right == ink.width() - 1 && !(align & Qt::AlignRight))
        return fail(QStringLiteral("a character is cut at the label's right edge"));
    // What the window and the label's superviews show, in window points.
    QRectF shown(QPointF(0, 0), QSizeF(label->window()->size()));
    // Each superview cuts the rectangle down further; parents that are not a View are passed over.
    for (const QWidget* w = label->parentWidget(); w; w = w->parentWidget())
        if (const auto* v = qobject_cast<const View*>(w))
            shown &= QRectF(v->convertToWindow(v->bounds().topLeft()), v->bounds().size());
    const double inkLeft = label->convertToWindow(QPointF(left, 0)).x();
    // The last inked column ends one point further right: ink in columns 3 to 40 spans 3 to 41.
    const double inkRight = label->convertToWindow(QPointF(right + 1, 0)).x();
    // A glyph cut by a superview leaves ink in the last column that shows, so one point on each
    // side is ruled out: if 0 to 320 shows, the ink must lie within 1 to 319.
    if (inkLeft < shown.left() + 1 || inkRight > shown.right() - 1)
        return fail(QStringLiteral("its ink from %1 to %2 leaves what shows of it, %3 to %4")
                        .arg(inkLeft)
                        .arg(inkRight)
                        .arg(shown.left())
                        .arg(shown.right()));
    return true;
}

bool ScreenChecks::showsWhole(const View* view, const TableView* table, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!view || !view->isShownOnScreen())
        return fail(QStringLiteral("not shown"));
    const QRectF inWindow(view->convertToWindow(view->bounds().topLeft()), view->bounds().size());
    const auto text = [](const QRectF& r) {
        return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    if (!QRectF(view->window()->rect()).contains(inWindow))
        return fail(QStringLiteral("%1 leaves the window").arg(text(inWindow)));
    if (table) {
        const QRectF shown(table->convertToWindow(table->bounds().topLeft()), table->bounds().size());
        // Half a point of slack on each side lets a row at a fractional scroll offset pass; the
        // window check above has none.
        if (!shown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inWindow))
            return fail(QStringLiteral("%1 lies outside the table's visible part %2").arg(text(inWindow), text(shown)));
    }
    // The keyboard's frame counts only while it is up. With its top at 400, a view ending at 400.5
    // still passes.
    if (FirstResponder::isKeyboardVisible() && inWindow.bottom() > FirstResponder::keyboardShownFrame().top() + 0.5)
        return fail(QStringLiteral("%1 reaches under the keyboard at %2")
                        .arg(text(inWindow))
                        .arg(FirstResponder::keyboardShownFrame().top()));
    return true;
}

bool ScreenChecks::readsAsFigure(const QString& text, const QString& shown)
{
    if (shown == text || shown == QLatin1String("--"))
        return true;
    // Splits a figure into its number and whatever follows, taken as the unit: "12.6%" gives 12.6
    // and "%".
    static const QRegularExpression number(QStringLiteral("^(-?\\d+(?:\\.\\d+)?)(.*)$"));
    const QRegularExpressionMatch whole = number.match(text);
    const QRegularExpressionMatch drawn = number.match(shown);
    // For "12.6%", "13%" passes, being 0.4 away; "12%" is 0.6 away and fails, as do "13" without
    // its unit and "12." with a stray point.
    return whole.hasMatch() && drawn.hasMatch() && !drawn.captured(1).contains(QLatin1Char('.'))
        && drawn.captured(2) == whole.captured(2)
        && std::fabs(drawn.captured(1).toDouble() - whole.captured(1).toDouble()) <= 0.5;
}

bool ScreenChecks::readsInOrder(const QString& text, const QFont& font, const QString& tail, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const qsizetype at = text.lastIndexOf(tail);
    // An empty tail has no characters to compare and would pass unchecked, so it is refused here.
    if (tail.isEmpty() || at < 0)
        return fail(QStringLiteral("'%1' is not drawn in '%2'").arg(tail, text));
    QTextLayout layout(text, font);
    // A label's painter lays a line out left to right, as its widget does.
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Far wider than a label's text, so everything stays on the one line whose positions are read.
    line.setLineWidth(1e6);
    layout.endLayout();
    QStringList drawn;
    // Lists each character with the x of the cursor before it, for the failure message.
    for (qsizetype i = 0; i <= text.size(); ++i)
        drawn << QStringLiteral("%1@%2").arg(i < text.size() ? QString(text.at(i)) : QStringLiteral("end")).arg(line.cursorToX(int(i)));
    const QString where = drawn.join(QLatin1Char(' '));
    double before = -1e9;
    // Both sides of each character are taken, because one drawn right to left starts at its right
    // side.
    for (qsizetype i = 0; i < at; ++i)
        before = std::max({before, line.cursorToX(int(i)), line.cursorToX(int(i + 1))});
    // The tail normally starts exactly where the text before it ends, and the test below is
    // strict, hence the half point. For "ab12" at 10 points a character, the tail "12" starts at
    // 20 and 30 and passes; turned around it starts at 40 and 30, and 30 fails after 40.
    double previous = before - 0.5;
    for (qsizetype i = at; i < at + tail.size(); ++i) {
        const double x = line.cursorToX(int(i));
        if (!(x > previous))
            return fail(QStringLiteral("'%1' is not drawn in order after what precedes it: %2").arg(tail, where));
        previous = x;
    }
    return true;
}

bool ScreenChecks::readsInOrder(const Label* label, const QString& tail, QString* why)
{
    if (!label) {
        if (why)
            *why = QStringLiteral("no label");
        return false;
    }
    // Searches the displayed form, so a tail that the label has fitted away is reported as not
    // drawn.
    return readsInOrder(label->displayedText(), label->displayedFont(), tail, why);
}
