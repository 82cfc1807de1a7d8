#pragma once
#include "TYSideMenuScreen.h"

// The shake-pick screen, side-menu row 5.
// Until its own screen is built it shows its title, the side-menu bar button
// and the patterned background.
class TYShakeViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    explicit TYShakeViewController(const QString& nibName = QStringLiteral("TYShakeViewController"), QObject* parent = nullptr);

    void viewDidLoad() override;
};
