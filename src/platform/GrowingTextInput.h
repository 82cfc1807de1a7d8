#pragma once
#include "TextViewDelegate.h"
#include "View.h"

#include <QPointer>

class PlaceholderTextView;

// A text input that grows a line at a time as its text wraps, from the
// minimum to the maximum number of lines, then scrolls inside. The height at
// creation is its one-line height when that is more than the text needs.
class GrowingTextInput : public View, public TextViewDelegate
{
    Q_OBJECT
public:
    enum ReturnKey { ReturnDefault, ReturnSend };

    explicit GrowingTextInput(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    PlaceholderTextView* internalTextView() const { return m_textView; }
    QString text() const;
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& text);
    void setFont(const QFont& font);
    void setTextColor(const QColor& color);
    void setTextAlignment(Qt::Alignment a);
    int minNumberOfLines() const { return m_minLines; }
    void setMinNumberOfLines(int lines);
    int maxNumberOfLines() const { return m_maxLines; }
    void setMaxNumberOfLines(int lines);
    ReturnKey returnKeyType() const { return m_returnKey; }
    void setReturnKeyType(ReturnKey key) { m_returnKey = key; }
    // Left and right insets of the text inside the input.
    void setContentInset(double left, double right);

    // A GrowingTextInputDelegate QObject, or null.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    // The height the current text asks for, within the line limits.
    double wantedHeight() const;

    bool textViewShouldBeginEditing(TextView*) override { return true; }
    void textViewDidBeginEditing(TextView*) override;
    void textViewDidEndEditing(TextView*) override;
    bool shouldChangeTextInRange(TextView*, int location, int length, const QString& text) override;
    void textViewDidChange(TextView*) override;

    void layoutSubviews() override;

private:
    class GrowingTextInputDelegate* inputDelegate() const;
    double heightForLines(int lines) const;
    void refreshHeight();

    PlaceholderTextView* m_textView;
    QPointer<QObject> m_delegate;
    ReturnKey m_returnKey = ReturnDefault;
    double m_baseHeight = 0;
    int m_minLines = 1;
    int m_maxLines = 3;
    int m_insetLeft = 0, m_insetRight = 0;
};
