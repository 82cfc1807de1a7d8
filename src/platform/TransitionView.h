#pragma once
#include "View.h"

#include <QImage>

// Plays the flip between two screens from their pictures: the old one
// narrows to an edge, then the new one widens from it.
class TransitionView : public View
{
    Q_OBJECT
public:
    TransitionView(const QImage& from, const QImage& to, const QRectF& frame, QWidget* parent = nullptr);
    void setProgress(double t);

protected:
    void draw(QPainter& painter) override;

private:
    QImage m_from;
    QImage m_to;
    double m_t = 0;
};
