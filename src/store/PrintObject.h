#pragma once
#include <QByteArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The generic record encoder: a record's JSON is the properties its own class
// declares (inherited ones are left out), read through the meta-object.
class PrintObject
{
public:
    // Pretty-printed output, as the request bodies are written.
    static constexpr unsigned kPrettyPrinted = 1;

    template <class Record>
    static QVariantMap getObjectData(const Record& record)
    {
        return getObjectData(&Record::staticMetaObject, &record);
    }
    static QVariantMap getObjectData(const QMetaObject* meta, const void* gadget);
    // A record held in a QVariant (a registered gadget type) becomes its
    // dictionary; other values as getObjectInternal.
    static QVariantMap getObjectData(const QVariant& record);

    // The value converted for JSON: lists and maps element by element, nested
    // records (gadgets in a QVariant) to dictionaries, bools to 0 or 1, dates
    // to dictionaries of nothing; an invalid QVariant is absent.
    static QVariant getObjectInternal(const QVariant& value);

    template <class Record>
    static QByteArray getJSON(const Record& record, unsigned options, QString* error = nullptr)
    {
        return toJson(getObjectData(record), options, error);
    }
    static QByteArray toJson(const QVariantMap& data, unsigned options, QString* error = nullptr);

    template <class Record>
    static void print(const Record& record)
    {
        logData(getObjectData(record));
    }
    static void logError(const QString& error);

private:
    static void logData(const QVariantMap& data);
};
