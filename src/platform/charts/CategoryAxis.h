#pragma once
#include "ChartAxis.h"

// Categories stand at positions 0, 1, 2 ... in point order; labels may repeat.
class CategoryAxis : public ChartAxis
{
    Q_OBJECT
public:
    explicit CategoryAxis(QObject* parent = nullptr)
        : ChartAxis(Category, parent)
    {
    }

    // When on, only every n-th category in view is labelled, n the smallest
    // that gives the widest of their labels room to be read whole: a label
    // is thinned out rather than cut to "…". The last category always keeps
    // its label, so the labels stay on their columns while the axis pans.
    bool thinsLabelsToFit() const { return m_thinsLabelsToFit; }
    void setThinsLabelsToFit(bool on) { m_thinsLabelsToFit = on; }

private:
    bool m_thinsLabelsToFit = false;
};
