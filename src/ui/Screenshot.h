#pragma once
#include "Image.h"

#include <QList>

class View;

// A rendering of a view for sharing. Like the phone's layer rendering it
// leaves chart drawing surfaces blank; the given views (image views holding
// chart snapshots, framed where the charts lie) are laid over it.
class Screenshot
{
public:
    // The given views are borrowed: they are back with their old parents
    // (or parentless) when the call returns.
    static Image snapshotWithOpenGLViews(View* view, const QList<View*>& views);
};
