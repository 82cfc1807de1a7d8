#pragma once
#include "TYSideMenuScreen.h"

// The positions home screen, side-menu row 0.
// Until its own screen is built it shows its title, the side-menu bar button
// and the patterned background.
class SummaryViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    explicit SummaryViewController(const QString& nibName = QStringLiteral("SummaryViewController"), QObject* parent = nullptr);

    void viewDidLoad() override;
};
