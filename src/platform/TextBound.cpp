/*
 * Shortens text without splitting surrogate pairs and closes names off as directional isolates, in
 * functions that keep no state.
 */
#include "TextBound.h"

#include <algorithm>

QString TextBound::prefix(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype end = std::max<qsizetype>(0, length);
    // Cutting just after the first half of a pair drops that half too, so the result can be one
    // unit shorter than length.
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
    // One unit goes to the ellipsis: "abcdefg" cut to 5 gives "abcd…".
    return prefix(text, length - 1) + QChar(0x2026);
}

QString TextBound::isolated(const QString& text)
{
    constexpr char16_t kFirstStrongIsolate = 0x2068;
    constexpr char16_t kPopIsolate = 0x2069;
    QString out;
    out.reserve(text.size() + 2);
    out += QChar(kFirstStrongIsolate);
    qsizetype open = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Left-to-right, right-to-left and first-strong isolates.
        if (u == 0x2066 || u == 0x2067 || u == kFirstStrongIsolate) {
            ++open;
        } else if (u == kPopIsolate) {
            if (open == 0)
                continue;
            --open;
        } else if (c.direction() == QChar::DirB) {
            // A paragraph's end ends every isolate, this one too: what
            // follows it would be outside.
            out += QLatin1Char(' ');
            continue;
        }
        out += c;
    }
    // One mark for the outer isolate and one for each still open: a text that opens two and closes
    // one gets two.
    out += QString(open + 1, QChar(kPopIsolate));
    return out;
}
