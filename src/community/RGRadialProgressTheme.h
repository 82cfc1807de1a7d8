#pragma once
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointF>
#include <QSharedPointer>

// Colours, sizes and font of a radial ring. A theme is shared: the ring reads
// it at every drawing, so whoever holds it can recolour the ring later; its
// label takes the label colour once, when it is made.
class RGRadialProgressTheme : public QObject
{
    Q_OBJECT
public:
    // The red and green the community screens give gains and losses.
    static QColor red() { return QColor(217, 73, 45); }
    static QColor green() { return QColor(75, 170, 37); }

    RGRadialProgressTheme();

    // A new theme with the defaults; the name is only a label for the caller.
    static QSharedPointer<RGRadialProgressTheme> themeWithName(const QString& name);
    static QSharedPointer<RGRadialProgressTheme> standardTheme();

    QColor completedColor;
    QColor incompletedColor;
    QColor centerColor;
    QColor sliceDividerColor;
    bool sliceDividerHidden = false;
    unsigned sliceDividerThickness = 2;
    QColor labelColor;
    bool dropLabelShadow = true;
    QColor labelShadowColor;
    QPointF labelShadowOffset;
    QFont font;

    double thickness() const { return m_thickness; }
    // The label of a ring that uses this theme follows the new thickness.
    void setThickness(double thickness);

signals:
    void thicknessChanged();

private:
    double m_thickness = 15;
};
