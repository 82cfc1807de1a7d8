#pragma once
#include "PrintObject.h"

#include <QString>

// Builds request JSON from records and parses and writes the synchronisation replies.
class TYSyncService
{
public:
    // The record's request JSON, pretty-printed; null when it cannot be written.
    template <class Record>
    static QString convertEntity2JSON(const Record& record)
    {
        const QByteArray json = PrintObject::getJSON(record, PrintObject::kPrettyPrinted);
        return json.isNull() ? QString() : QString::fromUtf8(json);
    }
};
