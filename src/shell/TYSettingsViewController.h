#pragma once
#include "TYSideMenuScreen.h"

// The settings screen, side-menu row 8.
// Until its own screen is built it shows its title, the side-menu bar button
// and the patterned background.
class TYSettingsViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    explicit TYSettingsViewController(const QString& nibName = QStringLiteral("TYSettingsViewController"), QObject* parent = nullptr);

    void viewDidLoad() override;
};
