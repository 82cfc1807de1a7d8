/*
 * Encodes bytes through QByteArray::toHex, so 0x0F becomes "0f".
 */
#include "TYConversion.h"

QString TYConversion::hexadecimalString(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex());
}
