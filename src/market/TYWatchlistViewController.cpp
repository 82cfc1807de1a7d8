#include "TYWatchlistViewController.h"

#include "LocalizedStrings.h"
#include "TessalyWidget.h"

TYWatchlistViewController::TYWatchlistViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("watchlist title")));
}

void TYWatchlistViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
