#include "TYPalRootViewController.h"

#include "TessalyWidget.h"

TYPalRootViewController::TYPalRootViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(QStringLiteral("收益汇总"));
}

void TYPalRootViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
