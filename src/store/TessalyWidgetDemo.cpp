// Whether the shipped demo data and their coach overlays are still in place:
// class methods of TessalyWidget kept in their own file. They keep no state:
// they read the user defaults and the two tables that hold demo rows.
#include "TessalyWidget.h"

#include "Clock.h"
#include "TYCashFlowService.h"
#include "TYDataBaseManager.h"
#include "TYInvestmentService.h"
#include "UserDefaults.h"

#include <algorithm>

const QString TessalyWidget::kFakeRemovedKey = QStringLiteral("fakeRemoved");
const QString TessalyWidget::kFakeRemovedDateKey = QStringLiteral("fakeRemovedDateString");
const QString TessalyWidget::kHideMaskKey = QStringLiteral("hideMask");

namespace {
// Any holding of the server's book, live or sold.
const QString kAnySyncedHolding = QStringLiteral(
    "select pos_id from t_position where (status = 'LIVE' or status = 'SOLD') and is_deleted = 0 limit 1");

int posId(const TYResultSet& row)
{
    return row.intForColumn(QStringLiteral("pos_id"));
}

template <class Row>
bool onlyDemoRows(const QList<Row>& rows)
{
    return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.fake(); });
}
} // namespace

bool TessalyWidget::shouldRemoveFakePositioning()
{
    return !UserDefaults::boolValue(kFakeRemovedKey);
}

bool TessalyWidget::shouldShowMask()
{
    return onlyDemoRows(TYInvestmentService::allInvestmentEntriesWithStatus(1));
}

bool TessalyWidget::shouldShowMaskForCashView()
{
    return onlyDemoRows(TYCashFlowService::allCashflowEntriesWithStatus(1));
}

bool TessalyWidget::hasMask()
{
    return !UserDefaults::boolValue(kFakeRemovedKey) && !UserDefaults::boolValue(kHideMaskKey);
}

bool TessalyWidget::isBookReal()
{
    if (UserDefaults::boolValue(kFakeRemovedKey))
        return true;
    return !TYDataBaseManager::executeQuery(kAnySyncedHolding, {}, posId).isEmpty();
}

bool TessalyWidget::isBookReal(TYDatabase& db)
{
    if (UserDefaults::boolValue(kFakeRemovedKey))
        return true;
    return !TYDataBaseManager::executeQuery(db, kAnySyncedHolding, {}, posId).isEmpty();
}

bool TessalyWidget::shouldRefreshHistoryXirr()
{
    if (!UserDefaults::boolValue(kFakeRemovedKey))
        return true;
    return UserDefaults::string(kFakeRemovedDateKey) == stringFromDate(Clock::now(), QStringLiteral("yyyyMMdd"));
}
