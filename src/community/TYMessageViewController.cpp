#include "TYMessageViewController.h"

#include "LocalizedStrings.h"
#include "NotificationCenter.h"
#include "TYMessageService.h"
#include "TessalyWidget.h"

const QString TYMessageViewController::kRemoteMessageNotification = QStringLiteral("kTY_REMOTE_MESSAGE_NOTIFICATION");

TYMessageViewController::TYMessageViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("msg title")));
}

void TYMessageViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    NotificationCenter::defaultCenter()->addObserver(this, kRemoteMessageNotification, nullptr,
                                                     [this](const Notification& n) { handleRemoteMessage(n); });
    loadDataSource();
}

void TYMessageViewController::viewWillAppear(bool)
{
    loadDataSource();
}

void TYMessageViewController::loadDataSource()
{
    m_msgArray = TYMessageService::allRemoteMessages();
}

void TYMessageViewController::handleRemoteMessage(const Notification&)
{
    loadDataSource();
}
