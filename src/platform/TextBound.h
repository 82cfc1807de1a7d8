#pragma once
#include <QString>

// A text cut by characters, which costs nothing whatever its length. A text
// from outside (a name from a sync or a feed, a description, a chat or a
// notice) is cut to what its place on a screen can show before anything
// lays it out or measures it: Qt's eliding and wrapping measure the whole
// text they are given, and a chart's axis shortens a label by laying out
// each of its prefixes, so a name of 100,000 characters would hold a screen
// for minutes.
class TextBound
{
public:
    // What one line of the widest screen can hold: 480 points (landscape)
    // at the smallest size a label shrinks to (8 px), where the narrowest
    // glyph of the system font is 1.8 points wide, gives 267.
    static constexpr qsizetype kLineLength = 300;
    // A text read in full (a chat message, a notice, a description): about
    // a page and a half of the phone's text, and laid out in a few
    // milliseconds where Qt takes seconds over 100,000 characters.
    static constexpr qsizetype kReadingLength = 2000;

    // The first characters of text, at most length UTF-16 units, without
    // half of a surrogate pair at the end: for text that is edited on.
    static QString prefix(const QString& text, qsizetype length);
    // The same, where a text that is cut ends in "…" within the length: for
    // text that is read.
    static QString elided(const QString& text, qsizetype length);
    // A text from outside (a name) set apart as a directional isolate
    // (U+2068 ... U+2069), for a place where it is joined with other text
    // in one line: whatever direction marks it carries (an unclosed
    // right-to-left override, say) then act inside it alone and never turn
    // the text beside it around. Isolates the text opens and leaves open are
    // closed, a closing mark it has without an opening one is dropped, and
    // a paragraph break is a space, so that none of them can end the
    // isolate early or carry it past its end.
    static QString isolated(const QString& text);
};
