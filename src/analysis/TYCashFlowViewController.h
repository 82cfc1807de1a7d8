#pragma once
#include "TYSideMenuScreen.h"

// The cash-flow list, side-menu row 3.
// Until its own screen is built it shows its title, the side-menu bar button
// and the patterned background.
class TYCashFlowViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    explicit TYCashFlowViewController(const QString& nibName = QStringLiteral("TYCashFlowViewController"), QObject* parent = nullptr);

    void viewDidLoad() override;
};
