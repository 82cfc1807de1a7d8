#include "TYTransLogViewController.h"

#include "TessalyWidget.h"

TYTransLogViewController::TYTransLogViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(QStringLiteral("交易日志"));
}

void TYTransLogViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
