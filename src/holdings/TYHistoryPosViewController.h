#pragma once
#include "ViewController.h"

// The closed-positions page, the second page of the positions home screen.
// For now an empty page: the list of sold holdings comes with its own work.
class TYHistoryPosViewController : public ViewController
{
    Q_OBJECT
public:
    explicit TYHistoryPosViewController(const QString& nibName = QStringLiteral("TYHistoryPosViewController"),
                                        QObject* parent = nullptr);

    // Rereads the closed holdings.
    void loadDataSource();
};
