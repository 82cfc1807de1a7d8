#include "TYAboutViewController.h"

#include "LocalizedStrings.h"
#include "TessalyWidget.h"

TYAboutViewController::TYAboutViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("about title")));
}

void TYAboutViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
