#pragma once
#include "FigureRule.h"

#include <QString>

// How a screen writes a figure that came from outside: a server reply or a
// quote feed, and whatever is worked out from them. Such a number may be NaN,
// an infinity, 1e308 or 2^63; written as it is, it reads "nan", "-inf" or
// three hundred digits. One rule for all of them:
// - a value that is not finite, or too large for a figure label (twelve
//   digits before the point, counted after rounding), is written as a dash;
// - a value that rounds to zero at the decimals shown is written unsigned
//   ("0.00", never "-0.00") and takes the neutral colour (tone() Zero);
// - anything else is written as printf's "%.Nf" writes it (CFormat: an exact
//   half rounds to even).
class TYFigureText
{
public:
    enum class Tone { Missing, Zero, Gain, Loss };

    // What stands in a label for a figure that cannot be shown.
    static QString dash();
    // The first value that no longer fits a figure label.
    static constexpr double kLimit = FigureRule::kLimit;

    // The value with the decimals, or the dash.
    static QString fixed(double value, int decimals);
    // The same followed by "%"; the dash alone when the value is not shown.
    static QString percent(double value, int decimals = 2);
    // The same followed by a unit ("手", "亿"); the dash alone when not shown.
    static QString withUnit(double value, int decimals, const QString& unit);
    // A count that cannot be negative (days, shares): a whole number, or
    // the dash for a negative, fractional or unshowable one.
    static QString count(double value);
    static QString count(double value, const QString& unit);
    // Which way the figure fixed(value, decimals) points, for its colour and arrow.
    static Tone tone(double value, int decimals);
    // Which way a figure drawn as shown points, read from the figure it
    // starts with: a label that dropped the decimals of "-0.40%" draws "0%",
    // which points no way down; "--" or no figure points nowhere.
    static Tone toneOf(const QString& shown);
    // Whether the value itself is within the limit; a value just below it
    // may still round past it (fixed() and tone() see to that).
    static bool shown(double value);
};
