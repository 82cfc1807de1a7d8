#pragma once

// Implemented by views that can take the keyboard (text field, text view,
// search bar). FirstResponder calls these as focus moves.
class Responder
{
public:
    virtual ~Responder() = default;
    virtual bool canBecomeFirstResponder() const { return true; }
    // May refuse (a delegate that says "should not begin").
    virtual bool responderShouldBegin() { return true; }
    virtual void responderDidBegin() {}
    virtual void responderDidEnd() {}
};
