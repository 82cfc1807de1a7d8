#include "TYReplyReader.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

// QJsonDocument refuses documents nested deeper than this.
constexpr int kNestingLimit = 1024;

using Item = TYJsonValue::Item;

int hexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What QJsonDocument keeps of a number whose value is d: an integer when d
// is whole and fits 64 bits, the double otherwise.
void setNumber(Item* item, double d)
{
    if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
        item->kind = Item::Integer;
        item->integer = qint64(d);
    } else {
        item->kind = Item::Double;
        item->number = d;
    }
}

// The integer of "-?[0-9]+", false when there is none or it overflows.
bool exactInteger(const char* from, const char* to, qint64* out)
{
    const bool negative = from < to && *from == '-';
    if (negative)
        ++from;
    if (from == to)
        return false;
    quint64 magnitude = 0;
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max()) + 1;
    for (; from < to; ++from) {
        const unsigned digit = unsigned(*from - '0');
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative && magnitude == limit)
        return false;
    *out = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

// Strict JSON number grammar, which std::from_chars reads as the document
// reader does.
bool strictNumber(const char* from, const char* to)
{
    if (from < to && *from == '-')
        ++from;
    if (from == to)
        return false;
    if (*from == '0') {
        ++from;
    } else {
        if (!isDigit(*from))
            return false;
        while (from < to && isDigit(*from))
            ++from;
    }
    if (from < to && *from == '.') {
        ++from;
        if (from == to || !isDigit(*from))
            return false;
        while (from < to && isDigit(*from))
            ++from;
    }
    if (from < to && (*from == 'e' || *from == 'E')) {
        ++from;
        if (from < to && (*from == '+' || *from == '-'))
            ++from;
        if (from == to || !isDigit(*from))
            return false;
        while (from < to && isDigit(*from))
            ++from;
    }
    return from == to;
}

bool allZeroDigits(const char* from, const char* to)
{
    for (; from < to && *from != 'e' && *from != 'E'; ++from) {
        if (*from >= '1' && *from <= '9')
            return false;
    }
    return true;
}

enum class Decoded { Done, BadEscape, NonAscii };

// The percent escapes of [from, stop) replaced by their bytes, written from
// to; *end is where the bytes end. Read from the reply text, a character
// above ASCII stops it: such a text takes the road through its UTF-8 bytes.
template <class Unit>
Decoded decodePercent(const Unit* from, const Unit* stop, char* to, char** end)
{
    using U = std::make_unsigned_t<Unit>;
    while (from < stop) {
        const U c = U(*from++);
        if constexpr (sizeof(Unit) > 1) {
            if (c >= 0x80)
                return Decoded::NonAscii;
        }
        if (c != '%') {
            *to++ = char(c);
            continue;
        }
        const int hi = stop - from >= 2 ? hexDigit(char16_t(U(from[0]))) : -1;
        const int lo = stop - from >= 2 ? hexDigit(char16_t(U(from[1]))) : -1;
        if (hi < 0 || lo < 0)
            return Decoded::BadEscape;
        *to++ = char(hi * 16 + lo);
        from += 2;
    }
    *end = to;
    return Decoded::Done;
}

class Parser
{
public:
    Parser(const char* begin, const char* end) : m_p(begin), m_end(end) { }

    bool readTop(const QList<TYReplyReader::ArrayRule>& rules);

private:
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    bool enter()
    {
        return ++m_depth <= kNestingLimit;
    }
    bool open(char close, bool* closed);
    int next(char close);

    bool skipUtf8();
    bool scanString(const char** start, const char** stop, bool* escaped);
    bool decodeEscaped(const char* from, const char* to, QString* out) const;
    bool readString(Item* item);
    bool readNumber(Item* item);
    bool readValue(Item* item);
    template <class MemberFn>
    bool readMembers(MemberFn&& onMember);
    template <class ElementFn>
    bool readElements(ElementFn&& onElement);
    bool readRecords(const TYReplyReader::ArrayRule& rule);
    bool keyIs(const char* start, const char* stop, bool escaped, QByteArrayView name, QString* decodedKey);

    const char* m_p;
    const char* m_end;
    int m_depth = 0;
};

// One UTF-8 sequence as QJsonDocument accepts it: no overlong forms, no
// surrogates, nothing above U+10FFFF (non-characters are fine).
bool Parser::skipUtf8()
{
    const auto* s = reinterpret_cast<const unsigned char*>(m_p);
    const qsizetype left = m_end - m_p;
    const unsigned c0 = s[0];
    auto cont = [&](qsizetype i) { return i < left && (s[i] & 0xC0) == 0x80; };
    if (c0 < 0xC2)
        return false;
    if (c0 < 0xE0) {
        if (!cont(1))
            return false;
        m_p += 2;
        return true;
    }
    if (c0 < 0xF0) {
        if (!cont(1) || !cont(2))
            return false;
        if ((c0 == 0xE0 && s[1] < 0xA0) || (c0 == 0xED && s[1] > 0x9F))
            return false;
        m_p += 3;
        return true;
    }
    if (c0 < 0xF5) {
        if (!cont(1) || !cont(2) || !cont(3))
            return false;
        if ((c0 == 0xF0 && s[1] < 0x90) || (c0 == 0xF4 && s[1] > 0x8F))
            return false;
        m_p += 4;
        return true;
    }
    return false;
}

// m_p is just past the opening quote; on success it is past the closing one
// and [start, stop) holds the raw bytes between them.
bool Parser::scanString(const char** start, const char** stop, bool* escaped)
{
    *start = m_p;
    *escaped = false;
    while (m_p < m_end) {
        const char c = *m_p;
        if (c == '"')
            break;
        if (c == '\\') {
            *escaped = true;
            ++m_p;
            if (m_p >= m_end)
                return false;
            if (*m_p++ == 'u') {
                if (m_p > m_end - 4)
                    return false;
                for (int i = 0; i < 4; ++i) {
                    if (hexDigit(char16_t(uchar(*m_p++))) < 0)
                        return false;
                }
            }
            continue;
        }
        if (uchar(c) < 0x80) {
            ++m_p;
            continue;
        }
        if (!skipUtf8())
            return false;
    }
    *stop = m_p;
    ++m_p;
    // The document reader wants a byte after the closing quote; inside a
    // container there always is one.
    return m_p < m_end;
}

// The text of a string with escapes, already checked by scanString(): one
// UTF-16 unit per \u escape (surrogates unpaired or not), an unknown escape
// stands for the byte after the backslash.
bool Parser::decodeEscaped(const char* from, const char* to, QString* out) const
{
    QString text;
    text.reserve(to - from);
    while (from < to) {
        const uchar c = uchar(*from);
        if (c == '\\') {
            const uchar e = uchar(from[1]);
            from += 2;
            switch (e) {
            case 'b':
                text.append(QChar(0x8));
                break;
            case 'f':
                text.append(QChar(0xc));
                break;
            case 'n':
                text.append(QChar(0xa));
                break;
            case 'r':
                text.append(QChar(0xd));
                break;
            case 't':
                text.append(QChar(0x9));
                break;
            case 'u': {
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i)
                    unit = char16_t(unit * 16 + hexDigit(char16_t(uchar(*from++))));
                text.append(QChar(unit));
                break;
            }
            default:
                text.append(QChar(char16_t(e)));
                break;
            }
            continue;
        }
        if (c < 0x80) {
            text.append(QChar(char16_t(c)));
            ++from;
            continue;
        }
        // Decoded here rather than by QString::fromUtf8(), which would drop a
        // U+FEFF standing first in the bytes it is given; the sequence is
        // already known to be valid.
        const int length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t point = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (int i = 1; i < length; ++i)
            point = (point << 6) | (uchar(from[i]) & 0x3F);
        text.append(QChar::fromUcs4(point));
        from += length;
    }
    *out = std::move(text);
    return true;
}

bool Parser::readString(Item* item)
{
    const char* start = nullptr;
    const char* stop = nullptr;
    bool escaped = false;
    if (!scanString(&start, &stop, &escaped))
        return false;
    if (item) {
        item->kind = Item::String;
        if (escaped)
            decodeEscaped(start, stop, &item->text);
        else
            item->text = QString::fromUtf8(start, stop - start);
    }
    return true;
}

bool Parser::readNumber(Item* item)
{
    const char* start = m_p;
    bool plainInteger = true;
    if (m_p < m_end && *m_p == '-')
        ++m_p;
    if (m_p < m_end && *m_p == '0') {
        ++m_p;
    } else {
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p < m_end && *m_p == '.') {
        plainInteger = false;
        ++m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        plainInteger = false;
        ++m_p;
        if (m_p < m_end && (*m_p == '-' || *m_p == '+'))
            ++m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p >= m_end)
        return false;
    qint64 n = 0;
    if (plainInteger && exactInteger(start, m_p, &n)) {
        if (item) {
            item->kind = Item::Integer;
            item->integer = n;
        }
        return true;
    }
    // Both readers round correctly, so a normal result agrees; zeros, values
    // out of range and the lax forms are left to the document reader's own
    // conversion, which refuses what underflows or overflows.
    double d = 0;
    bool ok = false;
    if (strictNumber(start, m_p)) {
        const auto [end, ec] = std::from_chars(start, m_p, d);
        ok = ec == std::errc() && end == m_p && std::isnormal(d);
        if (!ok && ec == std::errc() && end == m_p && d == 0 && allZeroDigits(start, m_p))
            ok = true;
    }
    if (!ok)
        d = QByteArray::fromRawData(start, m_p - start).toDouble(&ok);
    if (!ok)
        return false;
    if (item)
        setNumber(item, d);
    return true;
}

// Just past an opening bracket: false when the document ends there or is
// nested too deep; *closed when the container is empty.
bool Parser::open(char close, bool* closed)
{
    if (!enter())
        return false;
    skipSpace();
    if (m_p >= m_end)
        return false;
    *closed = *m_p == close;
    if (*closed) {
        ++m_p;
        --m_depth;
    }
    return true;
}

// After a member or an element: 1 when the container closes, 0 after a
// comma, -1 for anything else.
int Parser::next(char close)
{
    skipSpace();
    if (m_p >= m_end)
        return -1;
    if (*m_p == close) {
        ++m_p;
        --m_depth;
        return 1;
    }
    if (*m_p != ',')
        return -1;
    ++m_p;
    return 0;
}

template <class MemberFn>
bool Parser::readMembers(MemberFn&& onMember)
{
    bool closed = false;
    if (!open('}', &closed))
        return false;
    while (!closed) {
        if (*m_p != '"')
            return false;
        ++m_p;
        const char* start = nullptr;
        const char* stop = nullptr;
        bool escaped = false;
        if (!scanString(&start, &stop, &escaped))
            return false;
        skipSpace();
        if (m_p >= m_end || *m_p != ':')
            return false;
        ++m_p;
        skipSpace();
        if (m_p >= m_end || !onMember(start, stop, escaped))
            return false;
        const int after = next('}');
        if (after < 0)
            return false;
        closed = after > 0;
        if (!closed) {
            skipSpace();
            if (m_p >= m_end)
                return false;
        }
    }
    return true;
}

template <class ElementFn>
bool Parser::readElements(ElementFn&& onElement)
{
    bool closed = false;
    if (!open(']', &closed))
        return false;
    while (!closed) {
        skipSpace();
        if (m_p >= m_end || !onElement())
            return false;
        const int after = next(']');
        if (after < 0)
            return false;
        closed = after > 0;
    }
    return true;
}

// A value starting at m_p; item, when given, receives it.
bool Parser::readValue(Item* item)
{
    if (item)
        *item = Item();
    switch (*m_p++) {
    case 'n':
        if (m_end - m_p < 4 || m_p[0] != 'u' || m_p[1] != 'l' || m_p[2] != 'l')
            return false;
        m_p += 3;
        if (item)
            item->kind = Item::Null;
        return true;
    case 't':
        if (m_end - m_p < 4 || m_p[0] != 'r' || m_p[1] != 'u' || m_p[2] != 'e')
            return false;
        m_p += 3;
        if (item) {
            item->kind = Item::Bool;
            item->boolean = true;
        }
        return true;
    case 'f':
        if (m_end - m_p < 5 || m_p[0] != 'a' || m_p[1] != 'l' || m_p[2] != 's' || m_p[3] != 'e')
            return false;
        m_p += 4;
        if (item) {
            item->kind = Item::Bool;
            item->boolean = false;
        }
        return true;
    case '"':
        return readString(item);
    case '[':
        if (item)
            item->kind = Item::Nested;
        return readElements([this] { return readValue(nullptr); });
    case '{':
        if (item)
            item->kind = Item::Nested;
        return readMembers([this](const char*, const char*, bool) { return readValue(nullptr); });
    case ',':
    case ']':
    case '}':
        return false;
    default:
        --m_p;
        return readNumber(item);
    }
}

bool Parser::keyIs(const char* start, const char* stop, bool escaped, QByteArrayView name, QString* decodedKey)
{
    if (!escaped)
        return QByteArrayView(start, stop - start) == name;
    if (decodedKey->isNull())
        decodeEscaped(start, stop, decodedKey);
    return *decodedKey == QLatin1StringView(name.data(), name.size());
}

// An array of records at m_p (or any other value, which gives none).
bool Parser::readRecords(const TYReplyReader::ArrayRule& rule)
{
    if (*m_p != '[')
        return readValue(nullptr);
    ++m_p;
    const qsizetype fieldCount = rule.fields.size();
    std::vector<Item> items(static_cast<size_t>(fieldCount));
    // Records of one reply list their members in one order: the field the
    // n-th member matched last time is tried first.
    std::vector<qsizetype> guess;
    return readElements([&] {
        if (*m_p != '{')
            return readValue(nullptr);
        ++m_p;
        qsizetype ordinal = 0;
        const bool read = readMembers([&](const char* start, const char* stop, bool escaped) {
            QString decodedKey;
            qsizetype field = -1;
            if (size_t(ordinal) < guess.size() && guess[size_t(ordinal)] >= 0
                && keyIs(start, stop, escaped, rule.fields.at(guess[size_t(ordinal)]), &decodedKey)) {
                field = guess[size_t(ordinal)];
            } else {
                for (qsizetype i = 0; i < fieldCount; ++i) {
                    if (keyIs(start, stop, escaped, rule.fields.at(i), &decodedKey)) {
                        field = i;
                        break;
                    }
                }
                if (size_t(ordinal) >= guess.size())
                    guess.resize(size_t(ordinal) + 1, -1);
                guess[size_t(ordinal)] = field;
            }
            ++ordinal;
            return readValue(field >= 0 ? &items[size_t(field)] : nullptr);
        });
        if (!read)
            return false;
        rule.record(items.data());
        for (Item& item : items)
            item = Item();
        return true;
    });
}

bool Parser::readTop(const QList<TYReplyReader::ArrayRule>& rules)
{
    if (m_end - m_p > 3 && uchar(m_p[0]) == 0xEF && uchar(m_p[1]) == 0xBB && uchar(m_p[2]) == 0xBF)
        m_p += 3;
    skipSpace();
    if (m_p >= m_end || *m_p != '{')
        return false;
    ++m_p;
    const bool read = readMembers([&](const char* start, const char* stop, bool escaped) {
        QString decodedKey;
        for (const TYReplyReader::ArrayRule& rule : rules) {
            if (keyIs(start, stop, escaped, rule.key, &decodedKey)) {
                rule.reset();
                return readRecords(rule);
            }
        }
        return readValue(nullptr);
    });
    if (!read)
        return false;
    skipSpace();
    return m_p == m_end;
}

} // namespace

bool TYReplyReader::percentDecode(QStringView text, QByteArray* bytes)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char* end = nullptr;
    Decoded d = decodePercent(text.utf16(), text.utf16() + text.size(), out.data(), &end);
    if (d == Decoded::NonAscii) {
        // Not what the server sends: the escapes are then read among the
        // text's UTF-8 bytes.
        const QByteArray utf8 = text.toUtf8();
        out.resize(utf8.size());
        d = decodePercent(utf8.constData(), utf8.constData() + utf8.size(), out.data(), &end);
    }
    if (d != Decoded::Done)
        return false;
    out.truncate(end - out.constData());
    *bytes = std::move(out);
    return true;
}

bool TYReplyReader::readObject(QByteArrayView json, const QList<ArrayRule>& rules)
{
    Parser parser(json.data(), json.data() + json.size());
    return parser.readTop(rules);
}
