#pragma once
#include <QString>

class TextView;

// Implemented next to QObject by whoever follows a text view.
class TextViewDelegate
{
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView*) { return true; }
    virtual void textViewDidBeginEditing(TextView*) {}
    virtual void textViewDidEndEditing(TextView*) {}
    // Asked before typed text (a line break included) goes in; false keeps it out.
    virtual bool shouldChangeTextInRange(TextView*, int /*location*/, int /*length*/, const QString& /*text*/)
    {
        return true;
    }
    virtual void textViewDidChange(TextView*) {}
};
