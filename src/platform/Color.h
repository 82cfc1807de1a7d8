#pragma once
#include <QBrush>
#include <QColor>

class Image;

// Colours as the screens name them; a pattern colour tiles an image.
class Color
{
public:
    static QColor rgb(int r, int g, int b, double alpha = 1.0);
    static QColor clear() { return QColor(0, 0, 0, 0); }
    static QBrush patternImage(const Image& image);
    // The light text and its shadow on the patterned background.
    static QColor lightText() { return QColor(239, 239, 239); }
    static QColor lightTextShadow() { return QColor(52, 51, 52); }
};
