#include "TYVtRootViewController.h"

#include "TessalyWidget.h"

TYVtRootViewController::TYVtRootViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(QStringLiteral("Velto"));
}

void TYVtRootViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
