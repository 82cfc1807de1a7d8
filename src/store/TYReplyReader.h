#pragma once
#include "TYJsonValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>
#include <functional>

// Reads a large reply straight from its bytes. A synchronisation reply can
// run to many megabytes: building a JSON document of it first and then
// looking every member up by name costs more than writing its records. Here
// the percent escapes are decoded into UTF-8 in one pass, and the JSON is
// read in one more, handing over only the members the records want.
//
// It accepts and refuses exactly the documents QJsonDocument::fromJson does
// (its laxer corners included: unknown escapes, raw control characters,
// numbers such as "1." or ".5", the last of duplicate keys), and reads each
// value into the form TYJsonValue's lenient readers take, as
// TYJsonValue::Item::from() would from the document's value.
class TYReplyReader
{
public:
    // The reply text with its percent escapes replaced by their bytes, the
    // other characters as UTF-8 ("+" stays "+"). False when an escape is
    // malformed.
    static bool percentDecode(QStringView text, QByteArray* bytes);

    // What to do with one member of the top-level object.
    struct ArrayRule
    {
        QByteArrayView key;
        // The members each record reads; record() gets one item per name, in
        // this order (a missing member is an Item of kind Other).
        QList<QByteArrayView> fields;
        // The member appeared: what an earlier member of the same name gave
        // is forgotten, as the last of duplicate keys is the one that counts.
        std::function<void()> reset;
        // One object element of the member's array, in order; elements that
        // are not objects, and a value that is not an array, give none.
        std::function<void(const TYJsonValue::Item* items)> record;
    };

    // Reads json as a top-level object and runs the rules on its members.
    // False when the bytes are not a JSON document or the document is not
    // an object; the rules may have run by then, so the caller keeps what
    // they gave only on true.
    static bool readObject(QByteArrayView json, const QList<ArrayRule>& rules);
};
