#include "TYFormNumber.h"

#include "FigureRule.h"
#include "TYFigureText.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>

namespace {
struct Scan
{
    qsizetype start = 0;     // first character of the number (its sign)
    qsizetype intEnd = 0;    // end of the integer digits
    qsizetype end = 0;       // end of the whole number
    qsizetype intDigits = 0;
    qsizetype digits = 0;    // integer and fraction digits together
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

Scan scan(const QString& text)
{
    Scan s;
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    s.start = i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && isDigit(text.at(i))) {
        ++i;
        ++s.intDigits;
    }
    s.intEnd = i;
    s.digits = s.intDigits;
    if (i < text.size() && text.at(i) == u'.') {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (j < text.size() && isDigit(text.at(j))) {
            ++j;
            ++fraction;
        }
        // "5." still reads 5; a lone "." is no number.
        if (s.intDigits + fraction > 0)
            i = j;
        s.digits += fraction;
    }
    s.end = i;
    return s;
}

// The figure the text starts with, as written: nullopt without one; a
// figure too large for a double reads as infinity (of no sign: it is no
// figure either way), one too small to tell from 0 as 0.
std::optional<double> leadingFigure(const QString& text)
{
    const Scan s = scan(text);
    if (s.digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(QStringView(text).mid(s.start, s.end - s.start), &ok);
    if (ok)
        return value;
    // A plain decimal only fails past the range of a double: one with a
    // digit other than 0 before its point is at least 1, so too large;
    // any other is below 1, so too small.
    for (qsizetype i = s.start; i < s.intEnd; ++i)
        if (text.at(i) >= u'1' && text.at(i) <= u'9')
            return std::numeric_limits<double>::infinity();
    return 0.0;
}

// The whole number the text starts with, 0 without one; nullopt past 32 bits.
std::optional<qint32> leadingWhole(const QString& text)
{
    const Scan s = scan(text);
    if (s.intDigits == 0)
        return 0;
    bool ok = false;
    const qlonglong value = QLocale::c().toLongLong(QStringView(text).mid(s.start, s.intEnd - s.start), &ok);
    if (!ok || value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return qint32(value);
}
} // namespace

double TYFormNumber::leadingDecimal(const QString& text)
{
    const std::optional<double> value = leadingFigure(text);
    return value && std::isfinite(*value) ? *value : 0;
}

bool TYFormNumber::wholeDecimal(const QString& text)
{
    const Scan s = scan(text);
    if (s.digits == 0)
        return false;
    for (qsizetype i = s.end; i < text.size(); ++i)
        if (!text.at(i).isSpace())
            return false;
    return true;
}

qint32 TYFormNumber::leadingInteger(const QString& text)
{
    return leadingWhole(text).value_or(0);
}

bool TYFormNumber::leadingIntegerWithinBound(const QString& text)
{
    return leadingWhole(text).has_value();
}

bool TYFormNumber::withinBound(double value)
{
    return TYFigureText::shown(value);
}

bool TYFormNumber::leadingDecimalWithinBound(const QString& text)
{
    const std::optional<double> value = leadingFigure(text);
    return !value || withinBound(*value);
}

QString TYFormNumber::beyondBoundText(const QString& fieldName)
{
    return fieldName + QStringLiteral("超出可记录的范围");
}

QString TYFormNumber::fieldText(double value, int decimals)
{
    const QString text = FigureRule::written(value, decimals);
    return text.isNull() ? QString("") : text;
}
