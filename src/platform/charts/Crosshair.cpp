/*
 * Swaps the crosshair's tooltip: the old one goes through deleteLater(), and tooltipChanged()
 * follows only a real change.
 */
#include "Crosshair.h"

#include "CrosshairTooltip.h"

Crosshair::Crosshair(QObject* parent)
    : QObject(parent)
{
}

void Crosshair::setTooltip(CrosshairTooltip* tooltip)
{
    if (tooltip == m_tooltip)
        return;
    if (m_tooltip)
        m_tooltip->deleteLater();
    m_tooltip = tooltip;
    emit tooltipChanged();
}
