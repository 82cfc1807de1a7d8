/*
 * Holds TYReplyReader, which hands out the records of a named array as it reads, against
 * QJsonDocument as the reference. Both readings are brought into the same Reading form and
 * difference() reports the first point where they part, or nothing. Single values, whole documents
 * and randomly damaged documents all go through that comparison, so the tests mostly need no
 * expected values of their own. The percent decoder is tested separately against fixed results.
 */
#include "TYJsonValue.h"
#include "TYReplyReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>
#include <cstring>

namespace {

using Item = TYJsonValue::Item;

// The order here is the order of items in each record: index 0 is "a", 1 is "b" and 2 is "pos_id".
// Tests use these indexes directly.
const QList<QByteArrayView> kFields{"a", "b", "pos_id"};

// What one read gave: whether the document was taken, and per member of the
// top level named "rows", the items of each record.
struct Reading
{
    // The rows count only if the document was accepted. difference() does not look at them after a
    // refusal.
    bool accepted = false;
    QList<QList<Item>> rows;
};

Reading readStraight(const QByteArray& json)
{
    Reading r;
    // The first callback starts the array afresh and the second takes one record. Clearing makes
    // the last of several "rows" members count, even if that one is not an array. The items arrive
    // as a bare pointer, so the length has to come from kFields. Both callbacks refer to the local
    // reading, so the rules must not outlive this call.
    const QList<TYReplyReader::ArrayRule> rules{
        {"rows", kFields, [&] { r.rows.clear(); },
         [&](const Item* items) { r.rows.append(QList<Item>(items, items + kFields.size())); }}};
    r.accepted = TYReplyReader::readObject(json, rules);
    return r;
}

// The same document read by QJsonDocument, each member as Item::from() sees it.
Reading readAsDocument(const QByteArray& json)
{
    Reading r;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A valid document with an array or a text at the top still counts as refused, since
    // readObject() takes nothing but an object.
    r.accepted = error.error == QJsonParseError::NoError && doc.isObject();
    if (!r.accepted)
        return r;
    // A missing "rows", or one that is not an array, gives an empty array here and so no records,
    // but the document stays accepted.
    const QJsonValue rows = doc.object().value(QLatin1String("rows"));
    for (const QJsonValue& element : rows.toArray()) {
        // Elements that are not objects are passed over and leave no empty record, so the record
        // numbers in a message count objects alone.
        if (!element.isObject())
            continue;
        QList<Item> items;
        // A key the record lacks yields an undefined value, which still takes its place in the
        // list, so each record has as many items as kFields.
        for (QByteArrayView key : kFields)
            items.append(Item::from(element.toObject().value(QLatin1StringView(key.data(), key.size()))));
        r.rows.append(items);
    }
    return r;
}

QString describe(const Item& item)
{
    switch (item.kind) {
    case Item::Bool:
        return item.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case Item::Integer:
        return QStringLiteral("int %1").arg(item.integer);
    case Item::Double:
        // Seventeen significant digits tell any two different doubles apart.
        return QStringLiteral("double %1").arg(item.number, 0, 'g', 17);
    case Item::String: {
        // Texts are shown as UTF-16 units in hex, so control characters and lone surrogates stay
        // visible in a message: "股" prints as text [80a1].
        QStringList units;
        for (QChar c : item.text)
            units << QString::number(c.unicode(), 16);
        return QStringLiteral("text [%1]").arg(units.join(u' '));
    }
    default:
        return QStringLiteral("other");
    }
}

bool sameItem(const Item& a, const Item& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Item::Bool:
        return a.boolean == b.boolean;
    case Item::Integer:
        return a.integer == b.integer;
    case Item::Double:
        // Compares the bits, because == would take 0.0 and -0.0 for equal.
        return std::memcmp(&a.number, &b.number, sizeof(double)) == 0;
    case Item::String:
        // QString's == holds between null and empty, so the null state is compared on its own.
        return a.text == b.text && a.text.isNull() == b.text.isNull();
    default:
        // The remaining kinds are compared by kind alone.
        return true;
    }
}

// Empty when both roads agree, else what differs.
QString difference(const QByteArray& json)
{
    // The verdicts are compared first, then the number of records, then the items. This order
    // matters: two refusals count as agreement, and equal record counts keep the indexes in the
    // loop within both lists.
    const Reading straight = readStraight(json);
    const Reading document = readAsDocument(json);
    if (straight.accepted != document.accepted)
        return QStringLiteral("accepted: straight %1, document %2").arg(straight.accepted).arg(document.accepted);
    if (!straight.accepted)
        return {};
    if (straight.rows.size() != document.rows.size())
        return QStringLiteral("records: straight %1, document %2").arg(straight.rows.size()).arg(document.rows.size());
    for (qsizetype i = 0; i < straight.rows.size(); ++i) {
        for (qsizetype f = 0; f < kFields.size(); ++f) {
            if (!sameItem(straight.rows[i][f], document.rows[i][f]))
                return QStringLiteral("record %1 member %2: straight %3, document %4")
                    .arg(i)
                    .arg(f)
                    .arg(describe(straight.rows[i][f]), describe(document.rows[i][f]));
        }
    }
    return {};
}

QByteArray wrapValue(const QByteArray& value)
{
    // The value 12 becomes {"rows":[{"a":12,"b":1}]}. The member after it shows that reading goes
    // on at the right place, and a value that runs on, such as an unterminated text, spoils the
    // whole document. "pos_id" is left out, so a missing member is compared each time as well.
    return "{\"rows\":[{\"a\":" + value + ",\"b\":1}]}";
}

} // namespace

class TestReplyReader : public QObject
{
    Q_OBJECT
private slots:
    void valuesAsTheDocumentReadsThem_data();
    void valuesAsTheDocumentReadsThem();
    void documentsAsTheDocumentTakesThem_data();
    void documentsAsTheDocumentTakesThem();
    void records();
    void mutatedDocumentsAgree();
    void percentDecode_data();
    void percentDecode();
};

void TestReplyReader::valuesAsTheDocumentReadsThem_data()
{
    QTest::addColumn<QByteArray>("value");
    // No results are listed, because QJsonDocument's own reading is the reference; a new case
    // needs just its JSON spelling. Many sit on a limit: 9223372036854775807 is the largest signed
    // 64-bit integer and the next value no longer fits, while 1e400 is beyond the range of a
    // double.
    const QList<QByteArray> values{
        // numbers: integers stay exact, whole numbers of any spelling become
        // integers, out of range and malformed ones refuse the document
        "0", "-0", "-0.0", "0.000e5", "12", "-12", "1.", ".5", "-.5", "1.00", "1e2", "1E+2", "2.5e-3",
        "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
        "18446744073709551616", "123456789012345678901234567890", "1e300", "1e400", "-1e400", "1e-999",
        "0.1e-400", "1e-320", "5e-324", "2.2250738585072014e-308", "0.1", "3.141592653589793238462643383279",
        "01", "-", "+1", "1e", "1e+", "0x10", "Infinity", "NaN", "--1", "1.2.3", "1ee2",
        "0." + QByteArray(400, '0') + "1", "1" + QByteArray(400, '0'), "1" + QByteArray(400, '0') + ".5",
        "0." + QByteArray(800, '3'),
        // literals
        "true", "false", "null", "nul", "tru", "nulll", "True",
        // texts: escapes known and unknown, surrogates paired and not,
        // non-characters, malformed UTF-8, raw control characters
        "\"\"", "\"plain\"", "\"股票\"", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\u0041\\u00e9\\u80a1\"",
        "\"\\ud83d\\ude00\"", "\"\\ud800\"", "\"\\udc00\\ud800x\"", "\"\\u0000\"", "\"\\x\"", "\"\\\xc3\x41\"",
        "\"\\\xc3\xa9\"", "\"\\u12\"", "\"\\u12g4\"", "\"\xef\xbf\xbf\xef\xb7\x90\"", "\"\xf4\x8f\xbf\xbf\"",
        "\"\xf0\x9f\x98\x80 \xe8\x82\xa1\"", "\"\xed\xa0\x80\"", "\"\xc0\x80\"", "\"\xf5\x80\x80\x80\"",
        "\"\xe8\x82\"", "\"\x80\"", "\"a\tb\nc\x01\"", "\"unterminated",
        // a byte order mark inside a text, first or after an escape; a
        // character beyond 16 bits after an escape
        "\"\xef\xbb\xbfx\"", "\"\\n\xef\xbb\xbf\"", "\"\\x\xef\xbb\xbf\xe8\x82\xa1\"", "\"\\n\xf0\x9f\x98\x80\xc3\xa9\"",
        // containers where a record wants a plain value
        "[]", "[1,2]", "{}", "{\"x\":[{}]}", "[1,]", "{\"x\":1,}",
    };
    // The row name is the value's first 40 bytes, percent-encoded so that control characters and
    // malformed UTF-8 become printable. The listed punctuation is left as it is, to keep names
    // readable.
    for (const QByteArray& v : values)
        QTest::newRow(v.left(40).toPercentEncoding("\"\\{}[]:,.+-").constData()) << v;
}

void TestReplyReader::valuesAsTheDocumentReadsThem()
{
    QFETCH(QByteArray, value);
    const QByteArray json = wrapValue(value);
    // A malformed value passes when both readers refuse the document. This test does not say which
    // verdict is right, just that it is shared.
    QVERIFY2(difference(json).isEmpty(), qPrintable(difference(json)));
}

void TestReplyReader::documentsAsTheDocumentTakesThem_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("accepted");
    // The shortest document with one record, used as the base of several rows. Cutting its last
    // byte removes the closing brace and gives the unterminated case.
    const QByteArray good = "{\"rows\":[{\"a\":1}]}";
    QTest::newRow("plain") << good << true;
    QTest::newRow("byte order mark") << "\xef\xbb\xbf" + good << true;
    QTest::newRow("spaces of JSON") << QByteArray(" \t\r\n{ \"rows\" : [ { \"a\" : 1 } ] } \n") << true;
    QTest::newRow("form feed is no space") << good + "\f" << false;
    QTest::newRow("garbage after") << good + " x" << false;
    // Built from a count and a character, because a NUL in a plain string literal would end the
    // text there.
    QTest::newRow("nul after") << good + QByteArray(1, '\0') << false;
    QTest::newRow("array at the top") << QByteArray("[{\"rows\":[]}]") << false;
    QTest::newRow("text at the top") << QByteArray("\"rows\"") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("unterminated") << good.left(good.size() - 1) << false;
    QTest::newRow("missing colon") << QByteArray("{\"rows\" []}") << false;
    QTest::newRow("missing comma") << QByteArray("{\"rows\":[{\"a\":1 \"b\":2}]}") << false;
    QTest::newRow("comma before end") << QByteArray("{\"rows\":[],}") << false;
    QTest::newRow("key not a text") << QByteArray("{rows:[]}") << false;
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("rows not an array") << QByteArray("{\"rows\":{\"a\":1}}") << true;
    // One record results, from {"a":3}. The object inside the inner array is not an element of
    // "rows" itself and must not count.
    QTest::newRow("elements not objects") << QByteArray("{\"rows\":[1,\"x\",null,[{\"a\":2}],{\"a\":3}]}") << true;
    // Two records must remain, with 2 and 3. The 1 from the first array has to be dropped when the
    // second begins.
    QTest::newRow("duplicate rows, last counts") << QByteArray("{\"rows\":[{\"a\":1}],\"x\":0,\"rows\":[{\"a\":2},{\"a\":3}]}") << true;
    QTest::newRow("duplicate rows, last not an array") << QByteArray("{\"rows\":[{\"a\":1}],\"rows\":5}") << true;
    // Within a record the later value wins too: "a" ends as the text "x", while "b" keeps 2.
    QTest::newRow("duplicate member, last counts") << QByteArray("{\"rows\":[{\"a\":1,\"b\":2,\"a\":\"x\"}]}") << true;
    QTest::newRow("escaped key") << QByteArray("{\"r\\u006fws\":[{\"\\u0061\":7,\"pos\\u005fid\":8}]}") << true;
    QTest::newRow("key with unknown escape") << QByteArray("{\"rows\":[{\"\\a\":7}]}") << true;
    // Names count at their own level alone. The "rows" inside "z" gives no record, and the "a"
    // inside "c" does not touch the record's own "a", which is 3.
    QTest::newRow("other members skipped") << QByteArray("{\"z\":{\"rows\":[{\"a\":1}]},\"rows\":[{\"c\":[1,{\"a\":2}],\"a\":3}]}") << true;
    auto nested = [](int depth) {
        // The outer object, the array and the record already take three levels, so a depth of 1024
        // needs 1021 brackets. The member after them checks that the reader finds its way out
        // again.
        return "{\"rows\":[{\"b\":" + QByteArray(depth - 3, '[') + QByteArray(depth - 3, ']') + ",\"a\":1}]}";
    };
    // 1024 levels is the deepest nesting QJsonDocument takes, and the straight reader must stop at
    // the same point.
    QTest::newRow("nested 1024 deep") << nested(1024) << true;
    QTest::newRow("nested 1025 deep") << nested(1025) << false;
}

void TestReplyReader::documentsAsTheDocumentTakesThem()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, accepted);
    // The expected verdict pins the case down; the reading must then match
    // QJsonDocument's in every member.
    QCOMPARE(readAsDocument(json).accepted, accepted);
    QVERIFY2(difference(json).isEmpty(), qPrintable(difference(json)));
}

void TestReplyReader::records()
{
    // Members in another order from one record to the next, a member
    // missing, and an unknown one: each record reads its own.
    const QByteArray json = "{\"rows\":["
                            "{\"a\":1,\"b\":\"x\",\"pos_id\":3},"
                            "{\"pos_id\":4,\"a\":2,\"zz\":9,\"b\":\"y\"},"
                            "{\"b\":\"z\"},"
                            "{\"a\":1,\"b\":\"x\",\"pos_id\":5}]}";
    const Reading r = readStraight(json);
    QVERIFY(r.accepted);
    QCOMPARE(r.rows.size(), 4);
    // The expected "a" and "pos_id" of each record. The third has neither and must read as 0 and
    // 0, not as the 2 and 4 left from the record before it.
    const QList<QList<qint64>> ids{{1, 3}, {2, 4}, {0, 0}, {1, 5}};
    const QStringList texts{"x", "y", "z", "x"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(TYJsonValue::int64Value(r.rows[i][0]), ids[i][0]);
        QCOMPARE(TYJsonValue::textValue(r.rows[i][1]), texts[i]);
        QCOMPARE(TYJsonValue::int64Value(r.rows[i][2]), ids[i][1]);
    }
    // The kind tells a missing member from a real 0, which int64Value() alone cannot do.
    QCOMPARE(r.rows[2][0].kind, Item::Other);
    QVERIFY(difference(json).isEmpty());
}

void TestReplyReader::mutatedDocumentsAgree()
{
    // Records with every kind of value, then bytes changed, dropped and
    // repeated at random: whatever results, both readers must agree.
    const QByteArray seed = QJsonDocument(QJsonObject{
        {"rows", QJsonArray{QJsonObject{{"a", 1.5}, {"b", "股票 \"x\"\n"}, {"pos_id", 42}},
                            QJsonObject{{"pos_id", "007"}, {"a", QJsonValue::Null}, {"b", true}},
                            QJsonObject{{"a", -1e-300}, {"b", QJsonArray{1, "2"}}, {"pos_id", 9007199254740993LL}}}},
        {"other", QJsonObject{{"rows", 1}}}}).toJson();
    // Mostly characters that mean something in JSON, so that edits hit the grammar often, plus
    // single bytes of UTF-8 sequences that break texts when they land alone.
    const QByteArray alphabet = "{}[],:\"\\u0123456789.eE+-tfnalrsx \t\n\xc3\xa9\xe8\x82\xa1\xed\xf0\xbf\x80";
    // A fixed seed makes each run produce the same documents, so a failure can be repeated and the
    // count of accepted ones does not vary.
    QRandomGenerator random(20261214);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray json = seed;
        // One to four edits: few enough that a good part of the documents still parses.
        const int edits = 1 + int(random.bounded(4));
        for (int e = 0; e < edits; ++e) {
            // The size cannot reach zero here, since four edits remove at most 12 bytes of a much
            // longer seed.
            const int at = int(random.bounded(json.size()));
            switch (random.bounded(3)) {
            case 0:
                json[at] = alphabet.at(int(random.bounded(alphabet.size())));
                break;
            case 1:
                // A removal that reaches past the end is cut off there.
                json.remove(at, 1 + int(random.bounded(3)));
                break;
            default:
                json.insert(at, alphabet.at(int(random.bounded(alphabet.size()))));
                break;
            }
        }
        const QString diff = difference(json);
        // The whole document goes into the message percent-encoded, so damaged bytes survive in
        // the log and the case can be rebuilt.
        QVERIFY2(diff.isEmpty(), qPrintable(diff + QStringLiteral(" in ") + QString::fromLatin1(json.toPercentEncoding())));
        accepted += readAsDocument(json).accepted ? 1 : 0;
    }
    // The mutations must leave a fair share of documents readable, or the
    // comparison of values would hardly run.
    QVERIFY2(accepted > 400, qPrintable(QString::number(accepted)));
}

void TestReplyReader::percentDecode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << "{\"a\":1}" << true << QByteArray("{\"a\":1}");
    // Hex digits of either case are taken, and %E8%82%a1 gives the three UTF-8 bytes of one
    // character.
    QTest::newRow("escapes") << "%7B%22a%22%3A%E8%82%a1%7d" << true << QByteArray("{\"a\":\xe8\x82\xa1}");
    // A plus stays a plus and is not read as a space; %2B decodes to a plus as well.
    QTest::newRow("plus stays") << "a+b%2B" << true << QByteArray("a+b+");
    QTest::newRow("empty") << "" << true << QByteArray();
    // A percent sign needs two hex digits after it, so text that ends too early fails as a whole.
    QTest::newRow("cut escape") << "ab%4" << false << QByteArray();
    QTest::newRow("lone percent") << "%" << false << QByteArray();
    QTest::newRow("not hex") << "%G1" << false << QByteArray();
    // The literal is split before the A because it is a hex digit and would otherwise be read as
    // part of the \xa1 escape.
    QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("股%41") << true << QByteArray("\xe8\x82\xa1" "A");
    QTest::newRow("non-ASCII after the percent") << QStringLiteral("%股") << false << QByteArray();
    // The character takes two UTF-16 units, which must be joined into one four-byte UTF-8
    // sequence, not converted one by one.
    QTest::newRow("surrogate pair") << QStringLiteral("😀%20") << true << QByteArray("\xf0\x9f\x98\x80 ");
}

void TestReplyReader::percentDecode()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    // Starts with content, so the row with empty text proves that the output is replaced and not
    // just left alone. After a failure the output is not checked, so callers should not count on
    // it.
    QByteArray out = "untouched";
    QCOMPARE(TYReplyReader::percentDecode(text, &out), ok);
    if (ok)
        QCOMPARE(out, bytes);
}

// No GUI application is created, as these tests need neither windows nor a display.
QTEST_GUILESS_MAIN(TestReplyReader)
#include "tst_replyreader.moc"
