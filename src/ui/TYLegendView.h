#pragma once
#include "View.h"

class Label;

// One legend item of the holdings donut: a colour square, the holding's name
// and its profit and loss. The user of the view sets the colour and texts.
class TYLegendView : public View
{
    Q_OBJECT
public:
    explicit TYLegendView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    View* indicatorView() const { return m_indicatorView; }
    Label* nameLabel() const { return m_nameLabel; }
    Label* palLabel() const { return m_palLabel; }

private:
    View* m_indicatorView;
    Label* m_nameLabel;
    Label* m_palLabel;
};
