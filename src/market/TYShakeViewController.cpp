#include "TYShakeViewController.h"

#include "LocalizedStrings.h"
#include "TessalyWidget.h"

TYShakeViewController::TYShakeViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("shake title")));
}

void TYShakeViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
