// A reply read straight from its bytes against the same bytes read by
// QJsonDocument: both must take or refuse the document alike and read every
// member of every record the same. Any difference aborts.
#include "FuzzSupport.h"

#include "TYJsonValue.h"
#include "TYReplyReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <cstring>

namespace {

using Item = TYJsonValue::Item;

// The position in this list is the link between the two readings: item f of a gathered record is
// compared with the member named by entry f.
const QList<QByteArrayView> kFields{"pos_id", "symbol", "price", "isDeleted"};

// Stricter than ==: comparing the bytes of the doubles tells 0.0 from -0.0 and lets a NaN match
// itself. Null and empty texts are equal under ==, hence the extra isNull test.
bool same(const Item& a, const Item& b)
{
    return a.kind == b.kind && a.boolean == b.boolean && a.integer == b.integer
        && std::memcmp(&a.number, &b.number, sizeof(double)) == 0 && a.text == b.text
        && a.text.isNull() == b.text.isNull();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json = FuzzSupport::bytes(data, size);

    QList<QList<Item>> straight;
    // QJsonDocument keeps the last value of a repeated member, so records from an earlier
    // "position" must be dropped to match it. Each record is copied out as exactly kFields.size()
    // items.
    const QList<TYReplyReader::ArrayRule> rules{
        {"position", kFields, [&] { straight.clear(); },
         [&](const Item* items) { straight.append(QList<Item>(items, items + kFields.size())); }}};
    const bool taken = TYReplyReader::readObject(json, rules);

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // fromJson also accepts an array at the top level, which counts as a refusal here.
    const bool documentTaken = error.error == QJsonParseError::NoError && doc.isObject();
    if (taken != documentTaken)
        std::abort();
    if (!taken)
        return 0;
    qsizetype record = 0;
    for (const QJsonValue& element : doc.object().value(QLatin1String("position")).toArray()) {
        // Skipped without advancing record: in [1,{"symbol":"a"}] the object is compared with
        // straight.at(0).
        if (!element.isObject())
            continue;
        if (record >= straight.size())
            std::abort();
        for (qsizetype f = 0; f < kFields.size(); ++f) {
            const QByteArrayView key = kFields.at(f);
            const Item expected = Item::from(element.toObject().value(QLatin1StringView(key.data(), key.size())));
            if (!same(straight.at(record).at(f), expected))
                std::abort();
        }
        ++record;
    }
    // The loop notices too few gathered records; this notices too many.
    if (record != straight.size())
        std::abort();
    return 0;
}
