#pragma once
#include "Button.h"
#include "TYHttpServiceDelegate.h"
#include "TYSideMenuScreen.h"

#include <QPointer>

// The community entry, side-menu row 7. The first visit asks once whether
// the user trades or invests and remembers the answer for good; from then on
// each start sends the remembered role at once and opens the portfolio the
// server assigns to it. An investor's portfolio opens straight away, a trader
// gets the trader menu.
class TYVtRootViewController : public TYSideMenuScreen, public TYHttpServiceDelegate
{
    Q_OBJECT
public:
    static const QString kCategorySelectedKey;
    static const QString kSelectedCategoryKey;
    static const QString kInvestor;
    static const QString kMaster;

    explicit TYVtRootViewController(const QString& nibName = QStringLiteral("TYVtRootViewController"),
                                    QObject* parent = nullptr);

    // Null until the role screen is built.
    Button* investorButton() const { return m_investorButton; }
    Button* masterButton() const { return m_masterButton; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The role screen.
    void configSubViews();
    void handleInvestorButtonTapped();
    void handleMasterButtonTapped();
    // Sends "MobileGetMyPortfolio" for the role, under a spinner when asked.
    void loadDataSource(const QString& category, bool showHud);
    // "网络连接已断开" for 2 s.
    void showHud();
    void hideHudForView(View* view);

    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

private:
    static void storeCategory(const QString& category);
    void loadStoredCategory();

    // The stored role's request: a failed one is sent again at the next
    // showing, since nothing else would ever fill the row.
    enum class Load { NotAsked, OnItsWay, Failed, Done };
    Load m_load = Load::NotAsked;

    QPointer<Button> m_investorButton;
    QPointer<Button> m_masterButton;
};
