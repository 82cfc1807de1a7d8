#pragma once
#include "TYSideMenuScreen.h"

// The profit-and-loss pager, side-menu row 1.
// Until its own screen is built it shows its title, the side-menu bar button
// and the patterned background.
class TYPalRootViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    explicit TYPalRootViewController(const QString& nibName = QStringLiteral("TYPalRootViewController"), QObject* parent = nullptr);

    void viewDidLoad() override;
};
