/*
 * Builds the default chart styles and lets them be read and written by key or dotted path. The
 * constructor makes the root nodes first, because setStyles writes into them; setStyles then fills
 * the normal series lists and ends in configureStyles, which colours those lists through setColors
 * and clones them into the selected lists. Static tables decide which keys exist and what type
 * each takes. The theme is the parent of the nodes it holds, and those it drops go through
 * deleteLater, so they outlive the call that removed them.
 */
#include "ChartTheme.h"

namespace {
const QList<StyleNode::Kind>& seriesKinds()
{
    static const QList<StyleNode::Kind> kinds = {StyleNode::LineSeries, StyleNode::BandSeries,
        StyleNode::ColumnSeries, StyleNode::BarSeries, StyleNode::ScatterSeries, StyleNode::DonutSeries,
        StyleNode::OHLCSeries, StyleNode::CandlestickSeries};
    return kinds;
}

const QMap<QString, StyleNode::Kind>& rootKinds()
{
    static const QMap<QString, StyleNode::Kind> kinds = {{"chartStyle", StyleNode::Chart},
        {"chartTitleStyle", StyleNode::MainTitle}, {"legendStyle", StyleNode::Legend},
        {"xAxisStyle", StyleNode::Axis}, {"yAxisStyle", StyleNode::Axis},
        {"crosshairStyle", StyleNode::Crosshair}, {"boxGestureStyle", StyleNode::BoxGesture}};
    return kinds;
}

using ColorSetter = void (ChartTheme::*)(const QColor&);
// Maps each palette key to its virtual setter, so a colour set by key also runs a subclass's
// override instead of going straight into the palette.
const QMap<QString, ColorSetter>& colorSetters()
{
    static const QMap<QString, ColorSetter> setters = {
        {"blackColor", &ChartTheme::setBlackColor}, {"blackColorLowAlpha", &ChartTheme::setBlackColorLowAlpha},
        {"redColorDark", &ChartTheme::setRedColorDark}, {"redColorLight", &ChartTheme::setRedColorLight},
        {"redColorBrightLight", &ChartTheme::setRedColorBrightLight},
        {"greenColorDark", &ChartTheme::setGreenColorDark}, {"greenColorLight", &ChartTheme::setGreenColorLight},
        {"greenColorBrightLight", &ChartTheme::setGreenColorBrightLight},
        {"blueColorDark", &ChartTheme::setBlueColorDark}, {"blueColorLight", &ChartTheme::setBlueColorLight},
        {"orangeColorDark", &ChartTheme::setOrangeColorDark},
        {"orangeColorLight", &ChartTheme::setOrangeColorLight},
        {"purpleColorDark", &ChartTheme::setPurpleColorDark},
        {"purpleColorLight", &ChartTheme::setPurpleColorLight},
        {"yellowColorDark", &ChartTheme::setYellowColorDark},
        {"yellowColorLight", &ChartTheme::setYellowColorLight}};
    return setters;
}

const QStringList& fontKeys()
{
    static const QStringList keys = {"boldFontName", "regularFontName", "lightFontName"};
    return keys;
}

const QStringList& widthKeys()
{
    static const QStringList keys = {"lineWidth", "columnLineWidth", "barLineWidth", "donutCrustThickness",
        "pieCrustThickness"};
    return keys;
}
} // namespace

ChartTheme::ChartTheme(QObject* parent)
    : QObject(parent)
{
    makeRootStyles();
    // Virtual calls made during this constructor stop at ChartTheme, so a subclass's setStyles or
    // setColors does not run here; a subclass that wants its own defaults has to apply them from
    // its own constructor.
    ChartTheme::setStyles();
}

QStringList ChartTheme::paletteKeys()
{
    // QMap returns its keys sorted, so the names come out in alphabetical order and not in the
    // order of the table.
    return colorSetters().keys();
}

void ChartTheme::makeRootStyles()
{
    for (auto it = rootKinds().constBegin(); it != rootKinds().constEnd(); ++it)
        setStyle(it.key(), new StyleNode(it.value()));
}

void ChartTheme::setStyle(const QString& key, StyleNode* node)
{
    // An unknown key, a null node or a node of the wrong kind is ignored without a signal. Both
    // axis keys expect the Axis kind, so an axis node fits either of them.
    if (!rootKinds().contains(key) || !node || node->kind() != rootKinds().value(key))
        return;
    StyleNode* old = m_styles.value(key);
    // Setting the current node again has to stop here: going on would schedule deletion of the
    // very node the map still holds.
    if (old == node)
        return;
    node->setParent(this);
    m_styles.insert(key, node);
    if (old)
        old->deleteLater();
    emit changed();
}

QList<StyleNode*> ChartTheme::seriesStyles(StyleNode::Kind kind, bool selected) const
{
    // A kind that was never added gives an empty list, which seriesStyle turns into null.
    return (selected ? m_selected : m_normal).value(kind);
}

StyleNode* ChartTheme::seriesStyle(StyleNode::Kind kind, int index, bool selected) const
{
    const QList<StyleNode*> list = seriesStyles(kind, selected);
    if (list.isEmpty() || index < 0)
        return nullptr;
    // With six line styles, index 5 gives the last, 6 the first again and 7 the second. Negative
    // indexes were turned away above because % would keep their sign and at() would be out of
    // range.
    return list.at(index % list.size());
}

void ChartTheme::addSeriesStyle(StyleNode::Kind kind, StyleNode* style, bool selected)
{
    if (!style || style->kind() != kind)
        return;
    style->setParent(this);
    (selected ? m_selected : m_normal)[kind].append(style);
}

void ChartTheme::clearSeriesStyles()
{
    for (auto* map : {&m_normal, &m_selected}) {
        for (const auto& list : std::as_const(*map))
            for (StyleNode* s : list)
                s->deleteLater();
        // The nodes die only when the event loop handles deleteLater, but the pointers leave the
        // maps now, so no later lookup can return one that is about to go.
        map->clear();
    }
}

void ChartTheme::setLineWidth(const QVariant& width)
{
    // Stores the value as given and emits nothing; when the width is set by key, setValueForKey
    // has already converted it and emits changed afterwards.
    m_widths.insert(QStringLiteral("lineWidth"), width);
}

bool ChartTheme::setValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    // Only the first dot splits the path: "xAxisStyle.majorTickStyle.lineLength" picks the root
    // xAxisStyle and hands "majorTickStyle.lineLength" to it. A dotted path whose head is not a
    // root style is refused here and does not reach setValueForUndefinedKey.
    const int dot = keyPath.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return setValueForKey(value, keyPath);
    StyleNode* root = m_styles.value(keyPath.left(dot));
    if (!root)
        return false;
    const bool ok = root->setValueForKeyPath(keyPath.mid(dot + 1), value);
    if (ok)
        emit changed();
    return ok;
}

bool ChartTheme::setValueForKey(const QVariant& value, const QString& key)
{
    if (rootKinds().contains(key)) {
        // A variant that holds no QObject pointer, or one to another class, yields null and is
        // refused along with nodes of the wrong kind.
        auto* node = qobject_cast<StyleNode*>(value.value<QObject*>());
        if (!node || node->kind() != rootKinds().value(key))
            return false; // a root style is never "none"
        setStyle(key, node);
        return true;
    }
    if (colorSetters().contains(key)) {
        // Only a real QColor is accepted; a colour name in a string is refused even though
        // QVariant could convert it. A null value stores an invalid QColor, which leaves the key
        // present but without a colour.
        if (!value.isNull() && value.metaType().id() != QMetaType::QColor)
            return false;
        (this->*colorSetters().value(key))(value.isNull() ? QColor() : value.value<QColor>());
        emit changed();
        return true;
    }
    if (fontKeys().contains(key)) {
        if (!value.isNull() && value.metaType().id() != QMetaType::QString)
            return false;
        // A null value ends up as an empty string.
        m_fontNames.insert(key, value.toString());
        return true;
    }
    if (widthKeys().contains(key)) {
        const int id = value.metaType().id();
        // Strings are refused explicitly, since canConvert would let them through as numbers.
        // Other numeric values are stored as double, so an int 3 becomes 3.0, and null stays null
        // for "none".
        if (!value.isNull() && (id == QMetaType::QString || !value.canConvert<double>()))
            return false;
        const QVariant width = value.isNull() ? QVariant() : QVariant(value.toDouble());
        // lineWidth has a virtual setter that a subclass may override, so it must be called; the
        // other four widths have none and go straight into the map.
        if (key == QLatin1String("lineWidth"))
            setLineWidth(width);
        else
            m_widths.insert(key, width);
        emit changed();
        return true;
    }
    // Reached only by keys in none of the four tables. An override can accept further keys here,
    // and its result becomes the caller's.
    return setValueForUndefinedKey(value, key);
}

bool ChartTheme::setValueForUndefinedKey(const QVariant&, const QString&)
{
    return false;
}

QVariant ChartTheme::valueForKeyPath(const QString& keyPath) const
{
    const int dot = keyPath.indexOf(QLatin1Char('.'));
    const QString head = dot < 0 ? keyPath : keyPath.left(dot);
    // Root styles are looked up first, then colours, font names and widths. Only a root style can
    // be followed by a dot; an undotted key found nowhere falls through to the widths and gives a
    // null QVariant.
    if (StyleNode* root = m_styles.value(head))
        return dot < 0 ? QVariant::fromValue(root) : root->valueForKeyPath(keyPath.mid(dot + 1));
    if (dot >= 0)
        return QVariant();
    if (m_palette.contains(head))
        return m_palette.value(head);
    if (m_fontNames.contains(head))
        return m_fontNames.value(head);
    return m_widths.value(head);
}

QVariantMap ChartTheme::settings() const
{
    // Flattens the theme into one map. Series lists are stored under the number of their kind and
    // keep their order, so two themes with the same styles in a different order compare as
    // unequal.
    QVariantMap out;
    for (auto it = m_styles.constBegin(); it != m_styles.constEnd(); ++it)
        out.insert(it.key(), it.value()->settings());
    for (StyleNode::Kind kind : seriesKinds()) {
        QVariantList normal, selected;
        for (StyleNode* s : seriesStyles(kind, false))
            normal << s->settings();
        for (StyleNode* s : seriesStyles(kind, true))
            selected << s->settings();
        out.insert(QStringLiteral("series%1").arg(int(kind)), normal);
        out.insert(QStringLiteral("selected%1").arg(int(kind)), selected);
    }
    for (auto it = m_palette.constBegin(); it != m_palette.constEnd(); ++it)
        out.insert(it.key(), it.value());
    for (auto it = m_fontNames.constBegin(); it != m_fontNames.constEnd(); ++it)
        out.insert(it.key(), it.value());
    for (auto it = m_widths.constBegin(); it != m_widths.constEnd(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

void ChartTheme::setStyles()
{
    // Empties both sets of lists before the appends below; otherwise a second call would leave
    // twelve line styles where there should be six.
    clearSeriesStyles();
    // Replaces the whole map, so widths set earlier are lost, whichever key they were stored
    // under.
    m_widths = {{"lineWidth", 2.0}, {"columnLineWidth", 1.0}, {"barLineWidth", 1.0},
        {"donutCrustThickness", 2.0}, {"pieCrustThickness", 2.0}};
    StyleNode* chart = chartStyle();
    chart->setValue("backgroundColor", QColor(Qt::white));
    chart->setValue("canvasBackgroundColor", QColor(Qt::white));
    chart->setValue("borderWidth", 0);
    chartTitleStyle()->setValue("textColor", QColor(Qt::black));
    chartTitleStyle()->setValue("textAlign", 1);
    legendStyle()->setValue("fontColor", QColor(Qt::black));
    for (StyleNode* axis : {xAxisStyle(), yAxisStyle()}) {
        axis->setValue("lineColor", QColor(Qt::black));
        axis->setValue("lineWidth", 1);
        axis->child("majorTickStyle")->setValue("showTicks", true);
        axis->child("majorTickStyle")->setValue("showLabels", true);
        axis->child("majorTickStyle")->setValue("labelColor", QColor(Qt::black));
        axis->child("majorTickStyle")->setValue("lineLength", 4);
        // Black at alpha 40 of 255, about 16 percent, keeps the grid fainter than the opaque axis
        // line.
        axis->child("majorGridLineStyle")->setValue("lineColor", QColor(0, 0, 0, 40));
        axis->child("majorGridLineStyle")->setValue("lineWidth", 1);
        axis->child("titleStyle")->setValue("textColor", QColor(Qt::black));
    }
    crosshairStyle()->setValue("lineColor", QColor(Qt::black));
    crosshairStyle()->setValue("lineWidth", 1);
    crosshairStyle()->setValue("defaultTextColor", QColor(Qt::black));
    crosshairStyle()->setValue("defaultBackgroundColor", QColor(255, 255, 255, 153));
    crosshairStyle()->setValue("defaultBorderColor", QColor(170, 170, 170));
    crosshairStyle()->setValue("defaultCornerRadius", 8);
    crosshairStyle()->setValue("defaultLabelBackgroundColor", QColor(Qt::transparent));
    // Six styles of each kind, one for each colour family in setColors. With only four, families 4
    // and 5 would wrap round and recolour styles 0 and 1.
    for (int i = 0; i < 6; ++i) {
        auto* line = new StyleNode(StyleNode::LineSeries);
        line->setValue("lineWidth", 2);
        line->setValue("showFill", false);
        line->setValue("fillWithGradient", true);
        line->child("pointStyle")->setValue("showPoints", false);
        line->child("pointStyle")->setValue("radius", 6);
        addSeriesStyle(StyleNode::LineSeries, line);
        auto* column = new StyleNode(StyleNode::ColumnSeries);
        column->setValue("lineWidth", 1);
        column->setValue("showArea", true);
        column->setValue("showAreaWithGradient", true);
        addSeriesStyle(StyleNode::ColumnSeries, column);
        auto* bar = new StyleNode(StyleNode::BarSeries);
        bar->setValue("lineWidth", 1);
        bar->setValue("showArea", true);
        addSeriesStyle(StyleNode::BarSeries, bar);
        auto* scatter = new StyleNode(StyleNode::ScatterSeries);
        scatter->child("pointStyle")->setValue("showPoints", true);
        scatter->child("pointStyle")->setValue("radius", 6);
        addSeriesStyle(StyleNode::ScatterSeries, scatter);
    }
    // setColors does not touch the band styles, so their number is not tied to the six colour
    // families.
    for (int i = 0; i < 3; ++i) {
        auto* band = new StyleNode(StyleNode::BandSeries);
        band->setValue("lineWidth", 2);
        band->setValue("showFill", true);
        addSeriesStyle(StyleNode::BandSeries, band);
    }
    // One donut style is enough because its colours are lists held in a single node; seriesStyle
    // returns it for any index from 0 up.
    auto* donut = new StyleNode(StyleNode::DonutSeries);
    donut->setValue("crustThickness", 2);
    donut->setValue("showCrust", true);
    donut->setValue("showFlavour", true);
    donut->setValue("showLabels", true);
    donut->setValue("protrusion", 0);
    donut->setValue("labelFontColor", QColor(Qt::black));
    addSeriesStyle(StyleNode::DonutSeries, donut);
    auto* ohlc = new StyleNode(StyleNode::OHLCSeries);
    ohlc->setValue("trunkWidth", 3);
    ohlc->setValue("armWidth", 3);
    addSeriesStyle(StyleNode::OHLCSeries, ohlc);
    auto* candle = new StyleNode(StyleNode::CandlestickSeries);
    candle->setValue("outlineWidth", 1);
    candle->setValue("stickWidth", 1);
    addSeriesStyle(StyleNode::CandlestickSeries, candle);
    // Has to come last: setColors uses the styles it looks up without a null check, and the
    // selected lists are cloned from whatever the normal lists hold by then.
    configureStyles();
}

void ChartTheme::configureStyles()
{
    // The old selected styles go first, so repeated calls do not pile up copies. The normal styles
    // stay and are recoloured in place.
    for (auto it = m_selected.begin(); it != m_selected.end(); ++it)
        for (StyleNode* s : std::as_const(it.value()))
            s->deleteLater();
    m_selected.clear();
    // Colouring comes before the cloning so that the copies carry the colours. A later change to a
    // normal style does not reach its selected copy until this method runs again.
    setColors();
    // Selected styles start as copies of the normal ones, palette included.
    for (auto it = m_normal.constBegin(); it != m_normal.constEnd(); ++it)
        for (StyleNode* s : it.value())
            addSeriesStyle(StyleNode::Kind(it.key()), s->clone(), true);
}

void ChartTheme::setColors()
{
    // Each pair is light first, dark second. The position in the list is also the style index, so
    // series 0 is red, series 1 green and, after six, series 6 is red again.
    static const QList<QPair<QColor, QColor>> families = {{QColor(210, 63, 59), QColor(158, 49, 46)},
        {QColor(103, 180, 111), QColor(79, 135, 85)}, {QColor(72, 114, 172), QColor(55, 88, 129)},
        {QColor(221, 134, 68), QColor(167, 101, 52)}, {QColor(121, 80, 170), QColor(91, 61, 128)},
        {QColor(245, 227, 75), QColor(184, 171, 58)}};
    // The palette is filled through the virtual setters, so overrides see the defaults too. The
    // series colours below come from the families list and not from the palette, so an override
    // that stores another red does not change the first line's colour.
    setBlackColor(QColor(12, 15, 15));
    setBlackColorLowAlpha(QColor(12, 15, 15, 153));
    setRedColorLight(families[0].first);
    setRedColorDark(families[0].second);
    setRedColorBrightLight(QColor(242, 63, 59));
    setGreenColorLight(families[1].first);
    setGreenColorDark(families[1].second);
    setGreenColorBrightLight(QColor(103, 244, 111));
    setBlueColorLight(families[2].first);
    setBlueColorDark(families[2].second);
    setOrangeColorLight(families[3].first);
    setOrangeColorDark(families[3].second);
    setPurpleColorLight(families[4].first);
    setPurpleColorDark(families[4].second);
    setYellowColorLight(families[5].first);
    setYellowColorDark(families[5].second);
    QVariantList flavours, crusts;
    for (int i = 0; i < families.size(); ++i) {
        const QColor light = families[i].first, dark = families[i].second;
        // Needs at least one line, column, bar and scatter style, and below one donut and one
        // candlestick style; with an empty list seriesStyle returns null and the next call would
        // crash.
        StyleNode* line = seriesStyle(StyleNode::LineSeries, i);
        line->setValue("lineColor", light);
        line->setValue("areaColor", dark);
        line->child("pointStyle")->setValue("color", light);
        for (StyleNode::Kind k : {StyleNode::ColumnSeries, StyleNode::BarSeries}) {
            StyleNode* col = seriesStyle(k, i);
            // Both sides of the baseline get the same light colour, and the same dark one for the
            // gradient, so columns and bars look alike for positive and negative values.
            for (const char* key : {"areaColor", "areaColorBelowBaseline", "lineColor", "lineColorBelowBaseline"})
                col->setValue(key, light);
            col->setValue("areaColorGradient", dark);
            col->setValue("areaColorGradientBelowBaseline", dark);
        }
        StyleNode* scatter = seriesStyle(StyleNode::ScatterSeries, i)->child("pointStyle");
        scatter->setValue("color", light);
        scatter->setValue("innerColor", light);
        // Collected in family order, so entry i of the flavours and entry i of the crusts are the
        // light and dark shade of one family.
        flavours << light;
        crusts << dark;
    }
    StyleNode* donut = seriesStyle(StyleNode::DonutSeries, 0);
    donut->setValue("flavourColors", flavours);
    donut->setValue("crustColors", crusts);
    StyleNode* candle = seriesStyle(StyleNode::CandlestickSeries, 0);
    candle->setValue("risingColor", QColor(Qt::red));
    candle->setValue("fallingColor", QColor(Qt::green));
    candle->setValue("risingColorGradient", QColor(217, 73, 45));
    candle->setValue("fallingColorGradient", QColor(75, 170, 37));
    // Read back from the palette, so setBlackColor must already have run above; unlike the series
    // colours, these follow whatever an override of it stored.
    candle->setValue("outlineColor", blackColor());
    candle->setValue("stickColor", blackColor());
}
