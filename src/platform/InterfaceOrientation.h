#pragma once

// Interface orientations and their masks, and how a device orientation maps
// onto them (the device turned left shows the interface turned right).
class InterfaceOrientation
{
public:
    enum Value { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };
    enum Mask {
        MaskPortrait = 1 << Portrait,
        MaskPortraitUpsideDown = 1 << PortraitUpsideDown,
        MaskLandscapeLeft = 1 << LandscapeLeft,
        MaskLandscapeRight = 1 << LandscapeRight,
        MaskLandscape = MaskLandscapeLeft | MaskLandscapeRight,
        MaskAll = MaskPortrait | MaskPortraitUpsideDown | MaskLandscape,
        MaskAllButUpsideDown = MaskPortrait | MaskLandscape,
    };

    static int maskOf(int orientation) { return 1 << orientation; }
    static bool isLandscape(int orientation) { return orientation == LandscapeLeft || orientation == LandscapeRight; }
    // Device orientations 1..4 give an interface orientation; face up and
    // face down (5, 6) and unknown (0) give 0.
    static int fromDevice(int deviceOrientation)
    {
        switch (deviceOrientation) {
        case 1: return Portrait;
        case 2: return PortraitUpsideDown;
        case 3: return LandscapeRight;
        case 4: return LandscapeLeft;
        default: return 0;
        }
    }
};
