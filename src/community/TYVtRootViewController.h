#pragma once
#include "TYSideMenuScreen.h"

// The community entry, side-menu row 7.
// Until its own screen is built it shows its title, the side-menu bar button
// and the patterned background.
class TYVtRootViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    explicit TYVtRootViewController(const QString& nibName = QStringLiteral("TYVtRootViewController"), QObject* parent = nullptr);

    void viewDidLoad() override;
};
