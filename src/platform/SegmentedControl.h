#pragma once
#include "Control.h"

#include <QColor>
#include <QStringList>

class Label;

// A row of titled segments, one of them selected. A tap on another enabled
// segment selects it and sends value-changed.
class SegmentedControl : public Control
{
    Q_OBJECT
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(const QStringList& items, QWidget* parent = nullptr);

    int numberOfSegments() const { return int(m_titles.size()); }
    QString titleForSegmentAtIndex(int index) const;
    void setTitle(const QString& title, int index);
    int selectedSegmentIndex() const { return m_selected; }
    // From code: no value-changed.
    void setSelectedSegmentIndex(int index);
    bool isEnabledForSegmentAtIndex(int index) const;
    void setEnabled(bool enabled, int segment);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& c);
    // The segment under a point of the control, or kNoSegment.
    int segmentAtPoint(const QPointF& point) const;
    QRectF rectForSegment(int index) const;
    // The labels that draw the titles, in segment order.
    QList<Label*> titleLabels() const { return m_labels; }

    void endTracking(const Touch& touch) override;
    void layoutSubviews() override;

protected:
    void draw(QPainter& painter) override;

private:
    void refreshLabels();
    QStringList m_titles;
    QList<bool> m_enabled;
    QList<Label*> m_labels;
    QColor m_tint = QColor(0, 122, 255);
    int m_selected = kNoSegment;
};
