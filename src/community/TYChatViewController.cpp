#include "TYChatViewController.h"

#include "View.h"
#include "BarButtonItem.h"
#include "NavigationItem.h"
#include "TessalyWidget.h"

TYChatViewController::TYChatViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    setTitle(QStringLiteral("客服"));
    navigationItem()->setLeftBarButtonItem(
        new BarButtonItem(QStringLiteral("关闭"), this, [this] { handleCloseTapped(); }));
}

void TYChatViewController::handleCloseTapped()
{
    dismissViewController(true);
}

void TYChatViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
}

void TYChatViewController::viewWillAppear(bool)
{
    TessalyWidget::setChatViewActiveStatus(true);
}

void TYChatViewController::viewWillDisappear(bool)
{
    TessalyWidget::setChatViewActiveStatus(false);
}
