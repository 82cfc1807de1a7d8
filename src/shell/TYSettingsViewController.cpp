#include "TYSettingsViewController.h"

#include "LocalizedStrings.h"
#include "TessalyWidget.h"

TYSettingsViewController::TYSettingsViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("setting")));
}

void TYSettingsViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
