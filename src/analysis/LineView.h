#pragma once
#include "View.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>

// Grey connector lines between pairs of points, one pair per label, each end
// marked with a small dot. The key only identifies the label: the view never
// keeps it alive, and a pair whose label is gone is no longer drawn.
class LineView : public View
{
    Q_OBJECT
public:
    explicit LineView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    // Replaces the pair stored for the label, else adds it; then redraws.
    void addPointPair(const QPointF& first, const QPointF& second, QObject* label);
    void reset();
    int pairCount() const;

protected:
    void draw(QPainter& painter) override;

private:
    struct Pair
    {
        QPointer<QObject> label;
        QPointF first;
        QPointF second;
    };
    QHash<const QObject*, Pair> m_pointPairs;
};
