#pragma once
#include "TYSideMenuScreen.h"

// The about screen, side-menu row 9.
// Until its own screen is built it shows its title, the side-menu bar button
// and the patterned background.
class TYAboutViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    explicit TYAboutViewController(const QString& nibName = QStringLiteral("TYAboutViewController"), QObject* parent = nullptr);

    void viewDidLoad() override;
};
