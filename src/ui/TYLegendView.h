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

    // Lays the two texts out once they are set: the figure, which is what
    // the item is read for, stands at the right in up to two thirds of the
    // room (a wider one shrinks, then drops its decimals, then reads "--",
    // and is never cut); the name takes the room left of it, shrinking and
    // then shortened with an ellipsis.
    void fitTexts();

private:
    View* m_indicatorView;
    Label* m_nameLabel;
    Label* m_palLabel;
};
