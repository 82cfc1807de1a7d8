/*
 * Fills a theme with its defaults and announces a change of thickness; each call to a factory
 * makes a separate theme, so changing one leaves the others alone.
 */
#include "RGRadialProgressTheme.h"

#include "Label.h"

RGRadialProgressTheme::RGRadialProgressTheme()
    : completedColor(green())
    , incompletedColor(204, 204, 204)
    , centerColor(0, 0, 0, 0)
    , sliceDividerColor(Qt::white)
    , labelColor(Qt::black)
    , labelShadowColor(247, 247, 247)
    , labelShadowOffset(1, 1)
    , font(Label::systemFont(64))
{
}

QSharedPointer<RGRadialProgressTheme> RGRadialProgressTheme::themeWithName(const QString&)
{
    return QSharedPointer<RGRadialProgressTheme>::create();
}

QSharedPointer<RGRadialProgressTheme> RGRadialProgressTheme::standardTheme()
{
    return themeWithName(QStringLiteral("standard"));
}

void RGRadialProgressTheme::setThickness(double thickness)
{
    // Setting the same value again emits nothing, which spares the connected rings a new label
    // layout.
    if (m_thickness == thickness)
        return;
    m_thickness = thickness;
    emit thicknessChanged();
}
