#pragma once
#include "TYInvestment.h"
#include "TYTransactionEntity.h"

#include <QList>

// Turns rows of the older holdings book into trades for the one-time upload.
class TYPositionImporter
{
public:
    // One trade per row that is not a demo row, in the order given.
    static QList<TYTransactionEntity> wrapImportList(const QList<TYInvestment>& investments);
};
