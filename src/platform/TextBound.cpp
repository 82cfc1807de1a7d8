#include "TextBound.h"

#include <algorithm>

QString TextBound::prefix(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype end = std::max<qsizetype>(0, length);
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QString TextBound::elided(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length < 1)
        return QString();
    return prefix(text, length - 1) + QChar(0x2026);
}
