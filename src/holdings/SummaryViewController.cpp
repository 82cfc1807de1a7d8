#include "SummaryViewController.h"

#include "LocalizedStrings.h"
#include "TessalyWidget.h"

SummaryViewController::SummaryViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("rootTitle")));
}

void SummaryViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
