/*
 * Shows an on-screen keyboard that slides in at the bottom of its window and turns touches into
 * key events for the view being edited. The layout is not stored: keys() computes it from the
 * current input, the page, the shift state and the width, and drawing and hit testing both go
 * through it. A touch becomes an index by keyAt(), a name in press() and at last a key press and
 * release in sendKey(). followResponder() resets page and shift when the input changes, so it has
 * to run before that state is used.
 */
#include "Keyboard.h"

#include "FirstResponder.h"
#include "GrowingTextInput.h"
#include "Label.h"
#include "TextField.h"
#include "Touch.h"
#include "Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

namespace {
// Measured on the portrait band (320 x 216) and stretched with the window.
constexpr double kBandWidth = 320;
// Row r starts at 8 + 52 * r, so the fourth covers 164 to 206 of the band's 216 points.
constexpr double kRowTop = 8;
constexpr double kRowStep = 52;
constexpr double kKeyHeight = 42;
constexpr double kLetterWidth = 26;
constexpr double kLetterGap = 6;
constexpr double kSide = 3;

const QColor kBackground(34, 34, 36);
const QColor kBackgroundTop(46, 46, 49);
const QColor kCharacterKey(88, 88, 93);
const QColor kFunctionKey(58, 58, 62);
const QColor kPressedKey(136, 136, 142);
const QColor kKeyShadow(10, 10, 11);
const QColor kLabel(242, 242, 242);

// press() treats these names as commands or special keys. Any other key's name is itself the text
// it types, so a name added here must also be handled there.
const QString kShift = QStringLiteral("shift");
const QString kDelete = QStringLiteral("delete");
const QString kSpace = QStringLiteral("space");
const QString kReturn = QStringLiteral("return");
const QString kToSymbols = QStringLiteral("symbols");
const QString kToLetters = QStringLiteral("letters");

// Kept in lower case; keys() makes the capitals, so press() receives a name that already has the
// right case.
const QStringList kLetterRows[3] = {
    {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
    {"a", "s", "d", "f", "g", "h", "j", "k", "l"},
    {"z", "x", "c", "v", "b", "n", "m"},
};
const QStringList kSymbolRows[3] = {
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
    {"-", "/", ":", ";", "(", ")", QStringLiteral("¥"), "&", "@", "\""},
    {".", ",", "?", "!", "'", "%"},
};
// Six such keys and five gaps make 6 * 32 + 5 * 6 = 222 points, from 49 to 271, which ends just
// before the delete key at 275.
constexpr double kSymbolWidth = 32;

// Space is not counted here, so it is painted with the face of a character key.
bool isFunctionKey(const QString& name)
{
    return name == kShift || name == kDelete || name == kReturn || name == kToSymbols || name == kToLetters;
}

// A row of equal keys centred in the band.
void centredRow(QList<QPair<QString, QRectF>>& out, const QStringList& names, double y, double keyWidth)
{
    // Ten letters take 10 * 26 + 9 * 6 = 314 points, which leaves 3 on either side, the same
    // margin as kSide.
    const double width = names.size() * keyWidth + (names.size() - 1) * kLetterGap;
    double x = (kBandWidth - width) / 2;
    for (const QString& n : names) {
        out.append({n, QRectF(x, y, keyWidth, kKeyHeight)});
        x += keyWidth + kLetterGap;
    }
}

void drawDeleteGlyph(QPainter& p, const QRectF& r)
{
    const QPointF c = r.center();
    QPainterPath outline;
    outline.moveTo(c.x() - 12, c.y());
    outline.lineTo(c.x() - 5, c.y() - 8);
    outline.lineTo(c.x() + 11, c.y() - 8);
    outline.lineTo(c.x() + 11, c.y() + 8);
    outline.lineTo(c.x() - 5, c.y() + 8);
    outline.closeSubpath();
    p.setPen(QPen(kLabel, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    // The cross is centred 3 points right of the middle, because the body of the outline runs from
    // -5 to 11 and its tip takes the rest.
    p.drawLine(QPointF(c.x() - 1, c.y() - 4), QPointF(c.x() + 7, c.y() + 4));
    p.drawLine(QPointF(c.x() + 7, c.y() - 4), QPointF(c.x() - 1, c.y() + 4));
}

void drawShiftGlyph(QPainter& p, const QRectF& r, const QColor& color, bool filled)
{
    const QPointF c = r.center();
    QPainterPath arrow;
    arrow.moveTo(c.x(), c.y() - 10);
    arrow.lineTo(c.x() + 10, c.y());
    arrow.lineTo(c.x() + 4.5, c.y());
    arrow.lineTo(c.x() + 4.5, c.y() + 8);
    arrow.lineTo(c.x() - 4.5, c.y() + 8);
    arrow.lineTo(c.x() - 4.5, c.y());
    arrow.lineTo(c.x() - 10, c.y());
    arrow.closeSubpath();
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
    p.drawPath(arrow);
}
} // namespace

// Starts hidden just below the window's bottom edge, the place slide() also moves it to when
// hiding, and joins the list through which keyboardWillChange() reaches it.
Keyboard::Keyboard(Window* window)
    : View(QRectF(0, window->height(), window->width(), FirstResponder::kKeyboardHeight), window)
    , m_window(window)
{
    setObjectName(QStringLiteral("keyboard"));
    setHidden(true);
    keyboards().append(this);
    // Focus moving from one input to another posts no notice, but may change the pad.
    connect(qApp, &QApplication::focusChanged, this, [this] { followResponder(); });
}

Keyboard::~Keyboard()
{
    keyboards().removeAll(this);
}

QList<Keyboard*>& Keyboard::keyboards()
{
    static QList<Keyboard*> all;
    return all;
}

void Keyboard::keyboardWillChange(bool show, double duration)
{
    // The loop runs over a copy made of guarded pointers, so it stays valid if a slide leads to a
    // keyboard being added to the list or destroyed.
    for (const QPointer<Keyboard>& k : QList<QPointer<Keyboard>>(keyboards().cbegin(), keyboards().cend()))
        if (k)
            k->slide(show, duration);
}

void Keyboard::followResponder()
{
    View* now = FirstResponder::current();
    // draw() calls this too. Without the early return each paint would clear the shift and the
    // page and ask for another paint.
    if (now == m_responder)
        return;
    m_responder = now;
    // Each input starts on its first page, unshifted.
    m_shifted = false;
    m_symbols = false;
    // The pressed key is an index into keys(), and the same index may be another key on the new
    // input's pad.
    m_pressed = -1;
    update();
}

void Keyboard::slide(bool show, double duration)
{
    if (!m_window)
        return;
    View* responder = FirstResponder::current();
    // Only the window that holds the input being edited shows the keyboard.
    if (show && (!responder || responder->window() != m_window))
        return;
    // A hide goes out to all keyboards; those that are not up have nothing to do.
    if (!show && !m_shown)
        return;
    m_shown = show;
    followResponder();
    const double w = m_window->width();
    const double h = m_window->height();
    const QRectF shown(0, h - FirstResponder::kKeyboardHeight, w, FirstResponder::kKeyboardHeight);
    const QRectF hidden(0, h, w, FirstResponder::kKeyboardHeight);
    // Each slide takes a new number. If a show follows a hide before its animation ends, the
    // hide's completion finds a newer number and does not hide the keyboard.
    const quint64 generation = ++m_slideGeneration;
    if (show) {
        // Only a hidden keyboard is first placed below the edge; one still sliding out is not
        // thrown back down before it returns.
        if (isHidden())
            setFrame(hidden);
        setHidden(false);
        // Above the screens, below alerts and the status bar.
        m_window->restack();
    }
    QPointer<Keyboard> self(this);
    View::animate(duration, [this, show, shown, hidden] { setFrame(show ? shown : hidden); },
                  [self, generation](bool) {
                      if (self && generation == self->m_slideGeneration && !self->m_shown)
                          self->setHidden(true);
                  });
}

// The view being edited now wins over the recorded one, which can lag until followResponder()
// runs. The recorded one serves only while there is no current one.
View* Keyboard::responder() const
{
    View* now = FirstResponder::current();
    return now ? now : m_responder.data();
}

Keyboard::Pad Keyboard::pad() const
{
    // A number, phone or decimal field decides the pad by itself, whatever page was chosen. Other
    // inputs, including those that are not a TextField, get letters or symbols.
    if (auto* field = qobject_cast<TextField*>(responder())) {
        switch (field->keyboardType()) {
        case TextField::KeyboardNumberPad:
        case TextField::KeyboardPhonePad:
            return NumberPad;
        case TextField::KeyboardDecimalPad:
            return DecimalPad;
        default:
            break;
        }
    }
    // A new input starts on the letters, until the keyboard has caught up with it.
    return m_symbols && responder() == m_responder ? Symbols : Letters;
}

QString Keyboard::returnTitle() const
{
    View* input = responder();
    if (auto* field = qobject_cast<TextField*>(input)) {
        switch (field->returnKeyType()) {
        case TextField::ReturnDone: return QStringLiteral("完成");
        case TextField::ReturnSend: return QStringLiteral("发送");
        case TextField::ReturnSearch: return QStringLiteral("搜索");
        case TextField::ReturnNext: return QStringLiteral("下一项");
        default: return QStringLiteral("换行");
        }
    }
    // A growing input is not the responder itself: the view being edited is its child, so it is
    // looked for one level up.
    if (input)
        if (auto* growing = qobject_cast<GrowingTextInput*>(input->parentWidget()))
            if (growing->returnKeyType() == GrowingTextInput::ReturnSend)
                return QStringLiteral("发送");
    return QStringLiteral("换行");
}

// Builds names and frames afresh on each call. m_pressed and keyAt() refer to keys by position, so
// the order must stay the same as long as the pad does.
QList<Keyboard::Key> Keyboard::keys() const
{
    QList<QPair<QString, QRectF>> band; // in the 320-point band
    const Pad p = pad();
    if (p == NumberPad || p == DecimalPad) {
        const double gap = 6;
        const double w = (kBandWidth - 2 * kSide - 2 * gap) / 3;
        // The tenth cell is left blank on the number pad but still counts, so 0 has index 10 and
        // lands in column 1 of row 3, under the 8.
        const QStringList grid{"1", "2", "3", "4", "5", "6", "7", "8", "9",
                               p == DecimalPad ? QStringLiteral(".") : QString(), "0", kDelete};
        for (int i = 0; i < grid.size(); ++i) {
            if (grid[i].isEmpty())
                continue;
            band.append({grid[i], QRectF(kSide + (i % 3) * (w + gap), kRowTop + (i / 3) * kRowStep, w, kKeyHeight)});
        }
    } else {
        const QStringList* rows = p == Symbols ? kSymbolRows : kLetterRows;
        for (int r = 0; r < 3; ++r) {
            QStringList names = rows[r];
            if (p == Letters && isShifted())
                for (QString& n : names)
                    n = n.toUpper();
            // The third row of symbols has fewer, wider keys between the function keys.
            centredRow(band, names, kRowTop + r * kRowStep, p == Symbols && r == 2 ? kSymbolWidth : kLetterWidth);
        }
        const double third = kRowTop + 2 * kRowStep;
        const double fnWidth = 42;
        if (p == Letters)
            band.append({kShift, QRectF(kSide, third, fnWidth, kKeyHeight)});
        band.append({kDelete, QRectF(kBandWidth - kSide - fnWidth, third, fnWidth, kKeyHeight)});
        const double fourth = kRowTop + 3 * kRowStep;
        const double side = 78;
        band.append({p == Symbols ? kToLetters : kToSymbols, QRectF(kSide, fourth, side, kKeyHeight)});
        // Space takes what the two side keys leave: 320 - 2 * (3 + 78 + 6) = 146 points, from 87
        // to 233.
        band.append({kSpace, QRectF(kSide + side + kLetterGap, fourth, kBandWidth - 2 * (kSide + side + kLetterGap),
                                    kKeyHeight)});
        band.append({kReturn, QRectF(kBandWidth - kSide - side, fourth, side, kKeyHeight)});
    }
    // Only horizontal measures are scaled. In a window 375 wide the factor is about 1.17, so a
    // letter key grows from 26 to about 30.5 while its height stays 42.
    const double sx = frame().width() / kBandWidth;
    QList<Key> out;
    for (const auto& k : band)
        out.append(Key{k.first, QRectF(k.second.x() * sx, k.second.y(), k.second.width() * sx, k.second.height())});
    return out;
}

QStringList Keyboard::keyNames() const
{
    QStringList out;
    for (const Key& k : keys())
        out << k.name;
    return out;
}

// Looks at the current page only and minds the case: while shift is on, "a" gives an empty
// rectangle and "A" the key.
QRectF Keyboard::keyFrame(const QString& name) const
{
    for (const Key& k : keys())
        if (k.name == name)
            return k.frame;
    return QRectF();
}

int Keyboard::keyAt(const QPointF& point) const
{
    const QList<Key> all = keys();
    // The gaps between keys belong to the nearest key, as a finger expects.
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < all.size(); ++i) {
        // The 5 points above and below close the 10-point space between rows. Where two enlarged
        // keys share an edge the nearer centre wins, and the earlier key on a tie; a point in none
        // of them gives -1.
        const QRectF r = all[i].frame.adjusted(-kLetterGap / 2, -5, kLetterGap / 2, 5);
        if (!r.contains(point))
            continue;
        const double d = QLineF(r.center(), point).length();
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void Keyboard::touchesBegan(const Touch& touch)
{
    // The input has to be caught up with first, or the point would be matched against the keys and
    // page of the previous one.
    followResponder();
    m_pressed = keyAt(touch.locationInView(this));
    update();
}

void Keyboard::touchesMoved(const Touch& touch)
{
    const int now = keyAt(touch.locationInView(this));
    if (now != m_pressed) {
        m_pressed = now;
        update();
    }
}

void Keyboard::touchesEnded(const Touch& touch)
{
    // The key under the finger when it lifts is the one typed, so a finger that landed wrong can
    // slide to another key, or off the keys to type nothing.
    const int at = keyAt(touch.locationInView(this));
    m_pressed = -1;
    update();
    const QList<Key> all = keys();
    if (at >= 0 && at < all.size())
        press(all[at].name);
}

void Keyboard::touchesCancelled(const Touch&)
{
    // Only the highlight is dropped; a cancelled touch types nothing.
    m_pressed = -1;
    update();
}

void Keyboard::press(const QString& name)
{
    if (name == kShift) {
        m_shifted = !m_shifted;
        update();
        return;
    }
    if (name == kToSymbols || name == kToLetters) {
        m_symbols = name == kToSymbols;
        // Changing the page drops the shift, so coming back to the letters starts in lower case.
        m_shifted = false;
        update();
        return;
    }
    if (name == kDelete)
        return sendKey(Qt::Key_Backspace, QString());
    if (name == kSpace)
        return sendKey(Qt::Key_Space, QStringLiteral(" "));
    // A carriage return is the text Qt also gives for a physical Return key.
    if (name == kReturn)
        return sendKey(Qt::Key_Return, QStringLiteral("\r"));
    // What remains is a character key. at(0) needs a name that is not empty, which keys() ensures
    // by skipping blank cells.
    const QChar c = name.at(0);
    // Qt's codes for Latin letters and common punctuation equal the upper-case character's code,
    // so "a" and "A" both give Qt::Key_A and only the text tells them apart.
    int key = c.toUpper().unicode();
    if (c.isDigit())
        key = Qt::Key_0 + c.digitValue();
    // A shifted letter shifts one letter only.
    const bool wasShifted = m_shifted && c.isLetter();
    // The shift was read beforehand because the event may move the focus, and followResponder()
    // then clears the flag.
    sendKey(key, name);
    if (wasShifted) {
        m_shifted = false;
        update();
    }
}

void Keyboard::sendKey(int key, const QString& text)
{
    QPointer<View> responder = FirstResponder::current();
    if (!responder)
        return;
    // The responder's editor takes the key as it takes one from a physical keyboard.
    QWidget* target = responder->focusProxy() ? responder->focusProxy() : responder.data();
    // Handling the press may destroy the target, so the release is sent only if it is still there.
    QPointer<QWidget> guard(target);
    // A single capital carries the Shift modifier, so the event agrees with its text.
    const Qt::KeyboardModifiers mods = text.size() == 1 && text.at(0).isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &down);
    if (!guard)
        return;
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &up);
}

void Keyboard::draw(QPainter& painter)
{
    // Done before pad() and keys() are read, so that the page, the keys and the pressed index
    // belong to the same input.
    followResponder();
    const QRectF b(QPointF(0, 0), frame().size());
    QLinearGradient bg(b.topLeft(), b.bottomLeft());
    bg.setColorAt(0, kBackgroundTop);
    bg.setColorAt(1, kBackground);
    painter.fillRect(b, bg);
    painter.setPen(QPen(QColor(70, 70, 74), 1));
    painter.drawLine(QPointF(0, 0.5), QPointF(b.width(), 0.5));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Pad p = pad();
    const bool numeric = p == NumberPad || p == DecimalPad;
    const QList<Key> all = keys();
    for (int i = 0; i < all.size(); ++i) {
        const Key& k = all[i];
        // On the number pads delete sits in the grid among the digits and takes their face colour.
        const bool function = isFunctionKey(k.name) && !(numeric && k.name == kDelete);
        const bool shiftOn = k.name == kShift && isShifted();
        QColor face = function ? kFunctionKey : kCharacterKey;
        if (shiftOn)
            face = QColor(236, 236, 238);
        // Tested last, so a finger on a lit shift key still shows as a press.
        if (i == m_pressed)
            face = kPressedKey;
        painter.setPen(Qt::NoPen);
        // The shadow goes first, 1.5 points lower, so the face covers all but a thin strip at its
        // bottom.
        painter.setBrush(kKeyShadow);
        painter.drawRoundedRect(k.frame.translated(0, 1.5), 5, 5);
        painter.setBrush(face);
        painter.drawRoundedRect(k.frame, 5, 5);
        if (k.name == kDelete) {
            drawDeleteGlyph(painter, k.frame);
            continue;
        }
        if (k.name == kShift) {
            drawShiftGlyph(painter, k.frame, shiftOn ? QColor(30, 30, 32) : kLabel, shiftOn);
            continue;
        }
        QString label = k.name;
        double size = numeric ? 26 : 21;
        if (k.name == kSpace) {
            label = QStringLiteral("空格");
            size = 15;
        } else if (k.name == kReturn) {
            label = returnTitle();
            size = 15;
        } else if (k.name == kToSymbols) {
            label = QStringLiteral("123");
            size = 15;
        } else if (k.name == kToLetters) {
            label = QStringLiteral("ABC");
            size = 15;
        }
        painter.setFont(Label::systemFont(size));
        painter.setPen(kLabel);
        // Letters sit a little high in their keys, as printed keys do.
        painter.drawText(k.frame.adjusted(0, numeric || function || k.name == kSpace ? 0 : -2, 0, 0),
                         Qt::AlignCenter, label);
    }
}
