#pragma once
#include "ChartDataPoint.h"
#include "StyleNode.h"

#include <QList>
#include <QObject>
#include <QPointer>

// A series the data source hands to the chart. Its style starts empty and
// falls back to the theme's style for its kind and index; a screen either
// sets keys on style() or gives a whole node with setStyle().
class ChartSeries : public QObject
{
    Q_OBJECT
public:
    enum SelectionMode { SelectionNone, SelectionPointSingle };
    enum EntryAnimation { EntryNone, EntryFade, EntryGrow };

    StyleNode::Kind kind() const { return m_kind; }
    StyleNode* style();
    StyleNode* selectedStyle();
    void setStyle(StyleNode* style);
    void setSelectedStyle(StyleNode* style);

    bool crosshairEnabled() const { return m_crosshair; }
    void setCrosshairEnabled(bool on) { m_crosshair = on; }
    bool animationEnabled() const { return m_animation; }
    void setAnimationEnabled(bool on) { m_animation = on; }
    EntryAnimation entryAnimation() const { return m_entry; }
    void setEntryAnimation(EntryAnimation a) { m_entry = a; }
    bool showInLegend() const { return m_legend; }
    void setShowInLegend(bool on) { m_legend = on; }
    QString title() const { return m_title; }
    void setTitle(const QString& t) { m_title = t; }
    SelectionMode selectionMode() const { return m_selectionMode; }
    void setSelectionMode(SelectionMode m) { m_selectionMode = m; }

    // Filled by the chart at each data load: the points it draws, in data-source order.
    const QList<ChartDataPoint>& dataPoints() const { return m_points; }
    int seriesIndex() const { return m_index; }

protected:
    explicit ChartSeries(StyleNode::Kind kind, QObject* parent = nullptr);

private:
    friend class ChartView;
    StyleNode::Kind m_kind;
    StyleNode* m_style = nullptr;
    StyleNode* m_selectedStyle = nullptr;
    bool m_crosshair = false;
    bool m_animation = false;
    bool m_legend = true;
    EntryAnimation m_entry = EntryNone;
    QString m_title;
    SelectionMode m_selectionMode = SelectionNone;
    QList<ChartDataPoint> m_points;
    int m_index = -1;
};
