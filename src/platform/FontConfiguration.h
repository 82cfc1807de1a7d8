#pragma once

// The system's font configuration is read when a font is first used: its
// files are parsed before the first screen can lay out any text, about a
// tenth of a launch. loadInBackground() reads it on a thread of its own from
// the start of the process, while the launch goes on. Qt then takes the
// configuration that thread made; if Qt asks before it is done, Qt reads its
// own as it always did, and one of the two is dropped.
class FontConfiguration
{
public:
    // Once per process; does nothing where fonts are not configured this way.
    static void loadInBackground();
};
