#pragma once

class ScrollView;

// Implemented next to QObject by whoever follows a scroll view; the scroll
// view holds the QObject through a QPointer and asks it only while it lives.
class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewWillBeginDragging(ScrollView*) {}
    virtual void scrollViewDidEndDragging(ScrollView*, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView*) {}
    // A timed setContentOffset() has arrived.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView*) {}
};
