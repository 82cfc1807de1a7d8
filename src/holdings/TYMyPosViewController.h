#pragma once
#include "SummaryViewController.h"

// The positions home without its header figures: the same two pages, the
// price refresh, pull-to-refresh, search with the quantity slider and the
// row taps, but no total assets, index quote or chart, no coach overlay, no
// landscape chart and no first-load tasks. Nothing in the app opens it.
class TYMyPosViewController : public SummaryViewController
{
    Q_OBJECT
public:
    static const QString kPageName;
    static constexpr double kColumnBarHeight = 21;

    explicit TYMyPosViewController(const QString& nibName = QStringLiteral("TYMyPosViewController"),
                                   QObject* parent = nullptr);

    // The positions table the screen makes for itself.
    TableView* currentPosTableView() const { return tableView(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void loadDataSource() override;
    // Only the newest overlay goes.
    void hideHudForView(View* view) override;
    // No index on this screen.
    void loadShanghaiStockExchangeDataToday() override {}
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

protected:
    View* wrapSectionHeader() override;
    // Two decimals, for funds too.
    int latestPriceDecimals(const TYPositionEntity& position) const override;
    double networkLostSeconds() const override { return 1.0; }
};
