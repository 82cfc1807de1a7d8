#include "TYCashFlowViewController.h"

#include "LocalizedStrings.h"
#include "TessalyWidget.h"

TYCashFlowViewController::TYCashFlowViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("cash flow title")));
}

void TYCashFlowViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
