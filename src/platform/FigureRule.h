#pragma once
#include <QString>
#include <QStringView>

// The bound of every figure drawn: the text writer of outside figures
// (TYFigureText), the figure labels and the chart's number axes keep to it.
// A value that is not finite, or that has more than twelve digits before the
// point as written (999999999999.5 rounds to thirteen), is no figure.
class FigureRule
{
public:
    // The first value that no longer fits a figure label.
    static constexpr double kLimit = 1e12;
    // Digits before the point that a figure label holds: those of the
    // largest value below the limit.
    static constexpr qsizetype kWholeDigits = 12;

    // What stands for a figure that cannot be shown.
    static QString dash();
    // Whether the value itself is within the limit; a value just below it
    // may still round past it (written() sees to that).
    static bool shown(double value);
    // The value as "%.<decimals>f" writes it (CFormat), unsigned where it
    // reads as zero ("-0.00" is no loss); a null text where it is no figure.
    static QString written(double value, int decimals);
    // Whether a written number reads as zero: only zeros and the point after
    // an optional sign.
    static bool readsAsZero(QStringView number);
    // Whether every number written in text keeps to the bound: no more than
    // twelve digits before a point, and no infinity or NaN.
    static bool withinBound(QStringView text);
};
