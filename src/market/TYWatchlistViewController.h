#pragma once
#include "TYSideMenuScreen.h"

// The watchlist, side-menu row 4.
// Until its own screen is built it shows its title, the side-menu bar button
// and the patterned background.
class TYWatchlistViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    explicit TYWatchlistViewController(const QString& nibName = QStringLiteral("TYWatchlistViewController"), QObject* parent = nullptr);

    void viewDidLoad() override;
};
