#pragma once
#include "Image.h"

// Named images of the bundle (resources/images). A name may carry its
// extension ("bg.png") or not; a PNG is looked for first, then an SVG drawn at
// its own size. A missing image is a null image of size 0 and is logged.
class Images
{
public:
    static Image named(const QString& name);
    // Around a launch's making of its first screen: the images the last
    // launch loaded (before any, those the bundle lists) are decoded on a
    // thread of their own meanwhile, and what this one loads is kept for the
    // next launch.
    static void beginLaunch();
    static void endLaunch();
    // Forgets what was loaded (tests that switch the bundle).
    static void clearCache();
};
