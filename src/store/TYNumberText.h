#pragma once
#include <QString>

// Reads numbers out of feed texts the forgiving way the feeds need: leading
// white space is skipped, the longest leading decimal number is taken and
// anything after it ignored ("21.50\"" reads 21.5). A text without a leading
// number, or one whose number does not fit a double, reads 0.
class TYNumberText
{
public:
    static double doubleValue(const QString& text);
    static double doubleValue(QStringView text);
    // The same number rounded to single precision.
    static float floatValue(const QString& text);
};
