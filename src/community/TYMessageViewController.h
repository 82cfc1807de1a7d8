#pragma once
#include "TYRemoteMessage.h"
#include "TYSideMenuScreen.h"

#include <QList>

class Notification;

// The push-notice inbox, side-menu row 6. It keeps the stored notices and
// reads them again each time it is shown and whenever a new notice is
// announced.
class TYMessageViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    // Posted when a notice has been stored.
    static const QString kRemoteMessageNotification;

    explicit TYMessageViewController(const QString& nibName = QStringLiteral("TYMessageViewController"),
                                     QObject* parent = nullptr);

    QList<TYRemoteMessage> msgArray() const { return m_msgArray; }
    void loadDataSource();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void handleRemoteMessage(const Notification& notification);

    QList<TYRemoteMessage> m_msgArray;
};
