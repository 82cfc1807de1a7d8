/*
 * Hands its navigation controller and the configured key to the analytics client on view load, not
 * on each appearance.
 */
#include "TYFeedbackViewController.h"

#include "Analytics.h"
#include "Endpoints.h"

TYFeedbackViewController::TYFeedbackViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

void TYFeedbackViewController::viewDidLoad()
{
    Analytics::showFeedback(navigationController(), Endpoints::value(QStringLiteral("analyticsAppKey")));
}
