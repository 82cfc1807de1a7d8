#pragma once
#include "NavigationController.h"

// The navigation container of the sign-in and chat screens: it stays in
// portrait whatever its screens or the phone say.
class TYNavViewController : public NavigationController
{
    Q_OBJECT
public:
    explicit TYNavViewController(ViewController* root = nullptr, QObject* parent = nullptr);

    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
};
