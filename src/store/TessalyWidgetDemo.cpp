// Whether the shipped demo data and their coach overlays are still in place:
// class methods of TessalyWidget kept in their own file. They keep no state:
// they read the user defaults and the two tables that hold demo rows.
#include "TessalyWidget.h"

#include "Clock.h"
#include "TYCashFlowService.h"
#include "TYInvestmentService.h"
#include "UserDefaults.h"

#include <algorithm>

const QString TessalyWidget::kFakeRemovedKey = QStringLiteral("fakeRemoved");
const QString TessalyWidget::kFakeRemovedDateKey = QStringLiteral("fakeRemovedDateString");
const QString TessalyWidget::kHideMaskKey = QStringLiteral("hideMask");

namespace {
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

bool TessalyWidget::shouldRefreshHistoryXirr()
{
    if (!UserDefaults::boolValue(kFakeRemovedKey))
        return true;
    return UserDefaults::string(kFakeRemovedDateKey) == stringFromDate(Clock::now(), QStringLiteral("yyyyMMdd"));
}
