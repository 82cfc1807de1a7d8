#pragma once
#include <QByteArray>
#include <QString>

// Conversions of raw bytes to text.
class TYConversion
{
public:
    // Every byte as two lower-case hexadecimal digits, in order, no separators;
    // the empty text for no bytes.
    static QString hexadecimalString(const QByteArray& data);
};
