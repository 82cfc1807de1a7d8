#pragma once
#include <QString>

// How the entry forms read what the user typed into a number field. Only a
// plain decimal counts: leading spaces, an optional sign, digits, an optional
// point and digits, with at least one digit; whatever follows is ignored
// ("12.5元" is 12.5). Exponents, "inf", "nan" and hexadecimal are not numbers
// here, and a value too large to hold reads as 0 as well, so every figure a
// form posts or stores is finite. A value too small to tell from 0 is 0.
class TYFormNumber
{
public:
    // The leading decimal number of the text; 0 when there is none.
    static double leadingDecimal(const QString& text);
    // The whole number the text starts with (a quantity: "12.9" is 12); 0
    // when there is none or it does not fit 32 bits.
    static qint32 leadingInteger(const QString& text);
    // Whether the whole number the text starts with, as written, fits those
    // 32 bits (true without one): a quantity past them reads 0, and would
    // be refused as none.
    static bool leadingIntegerWithinBound(const QString& text);
    // Whether the text is one plain decimal and nothing else, white space
    // around it aside: leadingDecimal() then reads all the text says. "1e13"
    // is not ("1", then more), nor is "1,000" or "12元".
    static bool wholeDecimal(const QString& text);

    // Whether a figure read from a form may be posted or stored. The book's
    // sync skips every record that holds a figure past the bound of the
    // figure labels, so a trade posted with one would be kept by the server
    // and never reach the book.
    static bool withinBound(double value);
    // Whether the figure the text starts with, as written, is within that
    // bound (true without one, which reads 0). leadingDecimal() reads a
    // figure too large to hold as 0: three hundred and ten digits would pass
    // its check and be posted as 0. One too small to tell from 0 is within.
    static bool leadingDecimalWithinBound(const QString& text);
    // What a form says of a figure past that bound, naming its field.
    static QString beyondBoundText(const QString& fieldName);
    // A stored or proposed figure as a form's field shows it, by the figure
    // rule ("-0.00" is 0.00); empty where the rule shows no figure, since a
    // dash or three hundred digits are nothing to edit or post.
    static QString fieldText(double value, int decimals = 2);
};
