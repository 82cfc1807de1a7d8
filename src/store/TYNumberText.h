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
    // Whether the text's leading number is one no finite double holds: "NaN"
    // or an infinity ("inf", "-Infinity"), as the C and Qt readers take
    // them, or a number past the largest double ("1e999"). doubleValue()
    // reads such a text 0, which a screen would draw as a figure of 0.
    static bool readsNonFinite(QStringView text);
    // doubleValue(), except that a text that readsNonFinite() reads NaN: a
    // figure that cannot be read, which every figure label writes as a dash
    // and no chart draws.
    static double figureValue(QStringView text);
    // The same number rounded to single precision.
    static float floatValue(const QString& text);
};
