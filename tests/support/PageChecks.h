#pragma once
#include <QString>

class View;

// Looks a screen over as a user would.
namespace PageChecks {
// Every label on screen shows its text in full: each line within the
// label's width and the lines within its height (half a line of slack).
// The first fault in why.
bool labelsFit(View* root, QString* why);
// Every image view and button on screen shows an image (a missing image
// file reads as a null image).
bool imagesLoaded(View* root, QString* why);
} // namespace PageChecks
