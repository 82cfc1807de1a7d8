#pragma once
#include "StyleNode.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QVariant>

// The chart component's theme: the style tree (chart, title, legend, axes,
// crosshair, box gesture), ordered series style lists per series kind for
// normal and selected series, a palette of sixteen named colours, three font
// names and five widths. Everything can also be set by key and key path.
class ChartTheme : public QObject
{
    Q_OBJECT
public:
    explicit ChartTheme(QObject* parent = nullptr);

    StyleNode* chartStyle() const { return m_styles.value(QStringLiteral("chartStyle")); }
    StyleNode* chartTitleStyle() const { return m_styles.value(QStringLiteral("chartTitleStyle")); }
    StyleNode* legendStyle() const { return m_styles.value(QStringLiteral("legendStyle")); }
    StyleNode* xAxisStyle() const { return m_styles.value(QStringLiteral("xAxisStyle")); }
    StyleNode* yAxisStyle() const { return m_styles.value(QStringLiteral("yAxisStyle")); }
    StyleNode* crosshairStyle() const { return m_styles.value(QStringLiteral("crosshairStyle")); }
    StyleNode* boxGestureStyle() const { return m_styles.value(QStringLiteral("boxGestureStyle")); }
    // Replaces a root style (the theme takes the node).
    void setStyle(const QString& key, StyleNode* node);

    // kind is one of the StyleNode series kinds (LineSeries ... CandlestickSeries).
    QList<StyleNode*> seriesStyles(StyleNode::Kind kind, bool selected = false) const;
    // The style for series index, wrapping round the list; null when the list is empty.
    StyleNode* seriesStyle(StyleNode::Kind kind, int index, bool selected = false) const;
    void addSeriesStyle(StyleNode::Kind kind, StyleNode* style, bool selected = false);
    void clearSeriesStyles();

    // Palette.
    QColor blackColor() const { return paletteColor("blackColor"); }
    QColor blackColorLowAlpha() const { return paletteColor("blackColorLowAlpha"); }
    QColor redColorDark() const { return paletteColor("redColorDark"); }
    QColor redColorLight() const { return paletteColor("redColorLight"); }
    QColor redColorBrightLight() const { return paletteColor("redColorBrightLight"); }
    QColor greenColorDark() const { return paletteColor("greenColorDark"); }
    QColor greenColorLight() const { return paletteColor("greenColorLight"); }
    QColor greenColorBrightLight() const { return paletteColor("greenColorBrightLight"); }
    QColor blueColorDark() const { return paletteColor("blueColorDark"); }
    QColor blueColorLight() const { return paletteColor("blueColorLight"); }
    QColor orangeColorDark() const { return paletteColor("orangeColorDark"); }
    QColor orangeColorLight() const { return paletteColor("orangeColorLight"); }
    QColor purpleColorDark() const { return paletteColor("purpleColorDark"); }
    QColor purpleColorLight() const { return paletteColor("purpleColorLight"); }
    QColor yellowColorDark() const { return paletteColor("yellowColorDark"); }
    QColor yellowColorLight() const { return paletteColor("yellowColorLight"); }
    QColor paletteColor(const char* name) const { return m_palette.value(QLatin1String(name)); }
    static QStringList paletteKeys();

    virtual void setBlackColor(const QColor& c) { storeColor("blackColor", c); }
    virtual void setBlackColorLowAlpha(const QColor& c) { storeColor("blackColorLowAlpha", c); }
    virtual void setRedColorDark(const QColor& c) { storeColor("redColorDark", c); }
    virtual void setRedColorLight(const QColor& c) { storeColor("redColorLight", c); }
    virtual void setRedColorBrightLight(const QColor& c) { storeColor("redColorBrightLight", c); }
    virtual void setGreenColorDark(const QColor& c) { storeColor("greenColorDark", c); }
    virtual void setGreenColorLight(const QColor& c) { storeColor("greenColorLight", c); }
    virtual void setGreenColorBrightLight(const QColor& c) { storeColor("greenColorBrightLight", c); }
    virtual void setBlueColorDark(const QColor& c) { storeColor("blueColorDark", c); }
    virtual void setBlueColorLight(const QColor& c) { storeColor("blueColorLight", c); }
    virtual void setOrangeColorDark(const QColor& c) { storeColor("orangeColorDark", c); }
    virtual void setOrangeColorLight(const QColor& c) { storeColor("orangeColorLight", c); }
    virtual void setPurpleColorDark(const QColor& c) { storeColor("purpleColorDark", c); }
    virtual void setPurpleColorLight(const QColor& c) { storeColor("purpleColorLight", c); }
    virtual void setYellowColorDark(const QColor& c) { storeColor("yellowColorDark", c); }
    virtual void setYellowColorLight(const QColor& c) { storeColor("yellowColorLight", c); }

    QString boldFontName() const { return m_fontNames.value(QStringLiteral("boldFontName")); }
    QString regularFontName() const { return m_fontNames.value(QStringLiteral("regularFontName")); }
    QString lightFontName() const { return m_fontNames.value(QStringLiteral("lightFontName")); }

    // Widths are numeric objects: a null QVariant is "none".
    QVariant lineWidth() const { return m_widths.value(QStringLiteral("lineWidth")); }
    QVariant columnLineWidth() const { return m_widths.value(QStringLiteral("columnLineWidth")); }
    QVariant barLineWidth() const { return m_widths.value(QStringLiteral("barLineWidth")); }
    QVariant donutCrustThickness() const { return m_widths.value(QStringLiteral("donutCrustThickness")); }
    QVariant pieCrustThickness() const { return m_widths.value(QStringLiteral("pieCrustThickness")); }
    virtual void setLineWidth(const QVariant& width);
    void setWidth(const QString& key, const QVariant& width) { m_widths.insert(key, width); }

    // Key-value setting. False means the key or path was refused.
    virtual bool setValueForKeyPath(const QVariant& value, const QString& keyPath);
    virtual bool setValueForKey(const QVariant& value, const QString& key);
    // Called for a key the theme does not have; refuses it (false).
    virtual bool setValueForUndefinedKey(const QVariant& value, const QString& key);
    QVariant valueForKeyPath(const QString& keyPath) const;

    // Every setting, for comparing two themes.
    QVariantMap settings() const;

signals:
    void changed();

protected:
    // The component's own defaults: styles, series styles, then the palette.
    virtual void setStyles();
    // Derives the selected series styles from the normal ones, then setColors().
    void configureStyles();
    virtual void setColors();
    void storeColor(const char* name, const QColor& c) { m_palette.insert(QLatin1String(name), c); }

private:
    void makeRootStyles();
    QMap<QString, StyleNode*> m_styles;
    QMap<int, QList<StyleNode*>> m_normal;
    QMap<int, QList<StyleNode*>> m_selected;
    QMap<QString, QColor> m_palette;
    QMap<QString, QString> m_fontNames;
    QMap<QString, QVariant> m_widths;
};
