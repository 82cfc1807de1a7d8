#pragma once
#include "TextView.h"

class Label;

// An editable text view that shows a grey hint while it is empty.
class PlaceholderTextView : public TextView
{
    Q_OBJECT
public:
    explicit PlaceholderTextView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QString placeholder() const;
    void setPlaceholder(const QString& text);
    QColor placeholderColor() const;
    void setPlaceholderColor(const QColor& color);
    bool isPlaceholderShown() const;

    void layoutSubviews() override;

private:
    void refresh();
    Label* m_placeholder;
};
