#include "TYStockCashEditViewController.h"

#include "NavigationController.h"
#include "NavigationItem.h"
#include "SummaryViewController.h"
#include "TessalyWidget.h"

TYStockCashEditViewController::TYStockCashEditViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
}

SummaryViewController* TYStockCashEditViewController::father() const
{
    return m_father;
}

void TYStockCashEditViewController::setFather(SummaryViewController* father)
{
    m_father = father;
}

void TYStockCashEditViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}

void TYStockCashEditViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}
