#pragma once
#include "Image.h"

#include <QString>

// What one share carries.
struct ShareContent
{
    QString description; // the text
    QString url;
    QString title;
    Image image;
    QString imageUrl;
    int contentType = 0; // how other applications receive it; kept as given
};

// A failed share's reason.
struct ShareError
{
    int code = 0;
    QString message;
};
