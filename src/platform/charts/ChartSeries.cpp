/*
 * Creates a series' two style nodes on first use and swaps in replacements of the same kind; the
 * series becomes each node's parent, so Qt deletes them with it.
 */
#include "ChartSeries.h"

ChartSeries::ChartSeries(StyleNode::Kind kind, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
{
}

StyleNode* ChartSeries::style()
{
    if (!m_style)
        m_style = new StyleNode(m_kind, this);
    return m_style;
}

StyleNode* ChartSeries::selectedStyle()
{
    if (!m_selectedStyle)
        m_selectedStyle = new StyleNode(m_kind, this);
    return m_selectedStyle;
}

void ChartSeries::setStyle(StyleNode* style)
{
    if (!style || style->kind() != m_kind)
        return;
    // Passing the node already held must not schedule its deletion, hence the second test.
    if (m_style && m_style != style)
        m_style->deleteLater();
    m_style = style;
    style->setParent(this);
}

void ChartSeries::setSelectedStyle(StyleNode* style)
{
    if (!style || style->kind() != m_kind)
        return;
    if (m_selectedStyle && m_selectedStyle != style)
        m_selectedStyle->deleteLater();
    m_selectedStyle = style;
    style->setParent(this);
}
