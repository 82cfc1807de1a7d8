#include "TYRegisterController.h"

#include "NavigationController.h"
#include "NavigationItem.h"
#include "TessalyWidget.h"

TYRegisterController::TYRegisterController(QObject* parent)
    : ViewController(QString(), parent)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    setTitle(QStringLiteral("注册"));
}

void TYRegisterController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void TYRegisterController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}
