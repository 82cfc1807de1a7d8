#include "TYHistoryPosViewController.h"

TYHistoryPosViewController::TYHistoryPosViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

void TYHistoryPosViewController::loadDataSource() {}
