#pragma once
#include "TYSideMenuScreen.h"

// The trade log, side-menu row 2.
// Until its own screen is built it shows its title, the side-menu bar button
// and the patterned background.
class TYTransLogViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    explicit TYTransLogViewController(const QString& nibName = QStringLiteral("TYTransLogViewController"), QObject* parent = nullptr);

    void viewDidLoad() override;
};
