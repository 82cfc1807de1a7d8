#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QStringList>

class Label;
class TableView;
class TextField;
class View;

// Checks of what a user sees, shared by the screen tests.
class ScreenChecks
{
public:
    // Labels and button titles under root, shown on screen, whose text does
    // not fit their bounds (a line too wide, or too many lines for the
    // height); one description each. Empty when everything fits.
    static QStringList textsThatDoNotFit(View* root);
    // The text a label is to draw, before any "…": a figure's fitted form
    // (without its decimals, or the dash), otherwise its text.
    static QString drawnText(const Label* label);
    // How verifyLabelsFit measures a label's text.
    enum class LabelText
    {
        // The text as one run, line feeds and all.
        Whole,
        // Each line on its own.
        EachLine,
        // Each line on its own, and the lines together within the height.
        EachLineAndHeight,
    };
    // Fails the running test at the first label under root, shown on screen,
    // whose text is wider than its bounds (or, with EachLineAndHeight, taller).
    static void verifyLabelsFit(View* root, LabelText measure = LabelText::Whole);
    // WCAG contrast ratio of two opaque colours (1 to 21).
    static double contrastRatio(const QColor& a, const QColor& b);
    // The colour most pixels of the rectangle have.
    static QColor dominantColor(const QImage& image, const QRect& rect);
    // How well what is typed into field reads on its box in the window's
    // picture: the contrast of the text area's most frequent colour (the box)
    // with the pixel there that differs most from it (the glyphs' cores).
    // Call it with text in the field; an empty field gives about 1.
    static double typedTextContrast(const QImage& window, const TextField* field);
    // True when a field shows the first character of its text whole, as its
    // editor draws it at its own font and scroll: drawn on nothing, so that
    // only the text leaves ink, the leftmost ink lies clear of the editor's
    // left edge (a glyph cut there leaves ink in the edge column) and belongs
    // to the first character. Otherwise false, and what shows in *why.
    static bool showsFirstCharacter(const TextField* field, QString* why = nullptr);
    // The same for the last character and the editor's right edge. While the
    // field is edited its caret may stand there.
    static bool showsLastCharacter(const TextField* field, QString* why = nullptr);
    // True when a label shows its text whole on screen: drawn on nothing,
    // its ink lies clear of the label's edges (a glyph cut there leaves ink
    // in the edge column; text aligned to an edge may start on it) and inside what the window and every view the
    // label lies in show of it, an edge column of those excluded. Otherwise
    // false, and what shows in *why. (What it draws may be a figure's fitted
    // form: see readsAsFigure.)
    static bool showsWholeText(const Label* label, QString* why = nullptr);
    // True when all of view shows: inside the window, inside the visible part
    // of table (when given) and above the keyboard while it is up. Otherwise
    // false, and why in *why.
    static bool showsWhole(const View* view, const TableView* table, QString* why = nullptr);
    // True when shown is text as a figure label may draw it: whole, rounded
    // to a whole number (its unit kept), or a dash; never cut.
    static bool readsAsFigure(const QString& text, const QString& shown);
    // True when text, drawn in one line as a label draws it (left to right,
    // in font), shows tail, its last occurrence in the text, with its
    // characters in their own order from left to right, each right of all
    // that comes before it in the text: a direction mark there (an unclosed
    // right-to-left override) has not turned it around. Otherwise false, and
    // what was drawn where in *why.
    static bool readsInOrder(const QString& text, const QFont& font, const QString& tail, QString* why = nullptr);
    // The same for what a label of one line draws.
    static bool readsInOrder(const Label* label, const QString& tail, QString* why = nullptr);
};
