#pragma once
#include "charts/ChartTheme.h"

// The app's chart theme: fills every style with its own defaults and keeps the
// series styles in step with the palette. Each palette family owns a series
// index (red 0, green 1, blue 2, orange 3, purple 4, yellow 5); its light
// colour is the line colour, its dark colour the area colour.
class PaletteChartTheme : public ChartTheme
{
    Q_OBJECT
public:
    explicit PaletteChartTheme(QObject* parent = nullptr);

    bool showFill() const { return m_showFill; }
    bool showPoints() const { return m_showPoints; }
    void setShowFill(bool on);
    void setShowPoints(bool on);
    void setLineWidth(const QVariant& width) override;

    void setLightColourAtIndex(int index, const QColor& colour);
    void setDarkColourAtIndex(int index, const QColor& colour);

    void setRedColorBrightLight(const QColor& c) override;
    void setRedColorDark(const QColor& c) override;
    void setRedColorLight(const QColor& c) override;
    void setBlackColor(const QColor& c) override;
    void setBlackColorLowAlpha(const QColor& c) override;
    void setGreenColorBrightLight(const QColor& c) override;
    void setGreenColorDark(const QColor& c) override;
    void setGreenColorLight(const QColor& c) override;
    void setBlueColorDark(const QColor& c) override;
    void setBlueColorLight(const QColor& c) override;
    void setOrangeColorDark(const QColor& c) override;
    void setOrangeColorLight(const QColor& c) override;
    void setPurpleColorDark(const QColor& c) override;
    void setPurpleColorLight(const QColor& c) override;
    void setYellowColorDark(const QColor& c) override;
    void setYellowColorLight(const QColor& c) override;

    // Copies the other theme's chart background colours and its palette; the
    // component's midnight theme gives its own colour set instead, mapped by hue.
    void updateFromTheme(ChartTheme* other);

    // Never raises: a refused path is logged and skipped.
    bool setValueForKeyPath(const QVariant& value, const QString& keyPath) override;
    bool setValueForKey(const QVariant& value, const QString& key) override;
    // Logs the key and ignores it.
    bool setValueForUndefinedKey(const QVariant& value, const QString& key) override;

protected:
    void setStyles() override;
    void setColors() override;
    void initialiseThemeWithDefaults();

private:
    QList<StyleNode*> allStyles(StyleNode::Kind kind) const;
    StyleNode* bandStyle(int index) const;
    StyleNode* firstStyle(StyleNode::Kind kind) const;
    bool m_showFill = false;
    bool m_showPoints = false;
};
