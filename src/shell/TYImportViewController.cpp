/*
 * Sets the bar button and title at construction; the background waits for viewDidLoad(), when
 * there is a view to paint.
 */
#include "TYImportViewController.h"

#include "LocalizedStrings.h"
#include "TessalyWidget.h"

TYImportViewController::TYImportViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("import title")));
}

void TYImportViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
