#pragma once
#include <QString>

// Number texts that the screens now format themselves; nothing calls these.
class TYNumberUtil
{
public:
    // Number styles as the formatter knows them.
    enum Style { NoStyle = 0, DecimalStyle = 1, CurrencyStyle = 2, PercentStyle = 3, ScientificStyle = 4 };

    // The number with 0 to 6 decimals, its whole part grouped by "," every
    // three digits ("1,234,567.89" for 1234567.891 with 2); null for any other
    // count of decimals.
    static QString formatNumberToString(double number, int digit);
    // The number in the style, no currency symbol, at most 2 decimals,
    // rounded away from zero.
    static QString stringFromNumber(double number, int style);
};
