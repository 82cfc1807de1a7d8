#pragma once

class GestureRecognizer;
class Touch;

// Implemented next to QObject by whoever gates a recogniser; the recogniser
// holds the QObject through a QPointer and asks it only while it lives.
class GestureRecognizerDelegate
{
public:
    virtual ~GestureRecognizerDelegate() = default;
    // Asked before the recogniser sees a new touch; false keeps the touch from
    // it, so the touched view gets the touch alone.
    virtual bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch) = 0;
};
