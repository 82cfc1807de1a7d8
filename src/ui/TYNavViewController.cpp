/*
 * Holds a navigation container to portrait: both autorotation queries answer no, whichever
 * orientation is asked about, and the supported mask is portrait alone.
 */
#include "TYNavViewController.h"

TYNavViewController::TYNavViewController(ViewController* root, QObject* parent)
    : NavigationController(root, parent)
{
}

bool TYNavViewController::shouldAutorotate() const
{
    return false;
}

int TYNavViewController::supportedInterfaceOrientations() const
{
    return InterfaceOrientation::MaskPortrait;
}

bool TYNavViewController::shouldAutorotateToInterfaceOrientation(int) const
{
    return false;
}
