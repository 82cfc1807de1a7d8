/*
 * Turns a record into a map keyed by property name and writes that map as JSON text or to the log.
 * getObjectData walks the properties and passes each value to getObjectInternal, which calls back
 * into getObjectData for a nested record, so the two recurse until plain values remain. An invalid
 * QVariant travels between them as the mark for "absent". The class keeps no state.
 */
#include "PrintObject.h"

#include "Log.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaProperty>

QVariantMap PrintObject::getObjectData(const QMetaObject* meta, const void* gadget)
{
    QVariantMap data;
    if (!meta || !gadget)
        return data;
    // Starting at propertyOffset() skips what a base declares: in a gadget derived from
    // TYBaseEntity, userId has index 0 and the loop begins at 1.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        if (!prop.isReadable()) {
            logError(QStringLiteral("property %1 of %2 cannot be read").arg(QString::fromLatin1(prop.name()), QString::fromLatin1(meta->className())));
            continue;
        }
        // The gadget pointer must be an object of the class that meta describes, since the read
        // goes through it untyped.
        const QVariant value = getObjectInternal(prop.readOnGadget(gadget));
        if (value.isValid())
            data.insert(QString::fromLatin1(prop.name()), value);
    }
    return data;
}

QVariantMap PrintObject::getObjectData(const QVariant& record)
{
    const QMetaType type = record.metaType();
    if (type.flags().testFlag(QMetaType::IsGadget) && type.metaObject())
        return getObjectData(type.metaObject(), record.constData());
    // Only a map survives here: a number, a text or a list gives an empty map.
    const QVariant converted = getObjectInternal(record);
    return converted.typeId() == QMetaType::QVariantMap ? converted.toMap() : QVariantMap();
}

// An invalid result means "leave out": map callers drop the key, while the list branch writes null
// in its place.
QVariant PrintObject::getObjectInternal(const QVariant& value)
{
    if (!value.isValid())
        return {};
    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::Nullptr:
        return value; // the JSON null object
    case QMetaType::QString:
        // An absent text (null QString) leaves its key out.
        return value.toString().isNull() ? QVariant() : value;
    case QMetaType::Bool:
        // A flag leaves as an integer, so true becomes 1 in the JSON, not the word true.
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value;
    case QMetaType::Float:
        return double(value.toFloat());
    case QMetaType::QDate:
        // A valid date becomes an empty map, written as {}; an invalid one drops its key.
        return value.toDate().isValid() ? QVariant(QVariantMap()) : QVariant();
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(QVariantMap()) : QVariant();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList out;
        const QVariantList in = value.toList();
        out.reserve(in.size());
        for (const QVariant& v : in) {
            const QVariant c = getObjectInternal(v);
            // A list keeps its length and positions: "a", a null text, "b" becomes ["a", null,
            // "b"].
            out.append(c.isValid() ? c : QVariant::fromValue(nullptr));
        }
        return out;
    }
    case QMetaType::QVariantMap: {
        QVariantMap out;
        const QVariantMap in = value.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it) {
            const QVariant c = getObjectInternal(it.value());
            if (c.isValid())
                out.insert(it.key(), c);
        }
        return out;
    }
    default:
        break;
    }
    if (type.flags().testFlag(QMetaType::IsGadget) && type.metaObject())
        return getObjectData(type.metaObject(), value.constData());
    // A list of records (QList<Record>) is iterable through QVariant.
    if (value.canConvert<QVariantList>()) {
        // A list of two gadget records comes out as two maps in the same order.
        QVariantList out;
        for (const QVariant& v : value.value<QVariantList>())
            out.append(getObjectInternal(v));
        return out;
    }
    return QVariantMap(); // an object that declares no properties
}

QByteArray PrintObject::toJson(const QVariantMap& data, unsigned options, QString* error)
{
    // The map is ordered by key, so the output is too: amount comes before cashFlowId whatever the
    // order of declaration.
    const QJsonObject object = QJsonObject::fromVariantMap(data);
    if (error)
        error->clear();
    // Only the lowest bit of options is tested: 1 gives indented text, 0 compact.
    return QJsonDocument(object).toJson((options & kPrettyPrinted) ? QJsonDocument::Indented : QJsonDocument::Compact);
}

void PrintObject::logError(const QString& error)
{
    tyLog(QStringLiteral("PrintObject Error: %1").arg(error));
}

void PrintObject::logData(const QVariantMap& data)
{
    tyLog(QString::fromUtf8(toJson(data, kPrettyPrinted)));
}
