#include "TYFindPwdViewController.h"

#include "NavigationController.h"
#include "NavigationItem.h"
#include "TessalyWidget.h"

TYFindPwdViewController::TYFindPwdViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    setTitle(QStringLiteral("找回密码"));
}

void TYFindPwdViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void TYFindPwdViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
