#include "TYPosDetailViewController.h"

#include "NavigationController.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "TessalyWidget.h"

TYPosDetailViewController::TYPosDetailViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    setTitle(QStringLiteral("持仓详情"));
}

void TYPosDetailViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}

void TYPosDetailViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void TYPosDetailViewController::viewHideHud(View* view)
{
    ProgressHUD::hideAllHUDsForView(view, true);
}
