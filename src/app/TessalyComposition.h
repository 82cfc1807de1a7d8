#pragma once

// Joins the screen folders: fills in the openers through which one folder's
// screens reach another's and the shared floor reaches them all. The
// application's delegate installs it; so does every screen test, as the
// app would.
class TessalyComposition
{
public:
    // Idempotent.
    static void install();
};
