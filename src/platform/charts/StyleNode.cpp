/*
 * Holds one node of a chart's style tree: typed values, checked against a fixed schema for the
 * node's kind, and child nodes. A read takes the node's own value or child first and then goes
 * along the fallback chain, while setValue() writes to this node alone and refuses unknown keys
 * and unfit types. child() creates a missing child and ties it to the matching child of the
 * fallback. changed() is passed from child to parent, so a listener at the root hears of edits
 * further down.
 */
#include "StyleNode.h"

#include "NumberCast.h"

#include <QHash>

namespace {
// NodeType marks a key that holds a child node; the other types describe plain values and steer
// the conversion in fit().
enum ValueType { Color, Real, Int, Bool, Font, Text, List, NodeType };
struct KeySpec
{
    ValueType type;
    // Set only for NodeType keys, where it names the kind the child must have; -1 stands for a
    // plain value.
    int childKind = -1;
};
using Schema = QList<QPair<QString, KeySpec>>;

Schema tickSchema()
{
    return {{"showTicks", {Bool}}, {"showTicksSet", {Bool}}, {"showLabels", {Bool}}, {"showLabelsSet", {Bool}},
            {"tickLabelOrientation", {Int}}, {"tickLabelOrientationSet", {Bool}}, {"lineColor", {Color}},
            {"lineWidth", {Real}}, {"lineLength", {Real}}, {"labelColor", {Color}}, {"labelFont", {Font}},
            {"labelTextShadowColor", {Color}}, {"tickGap", {Real}}};
}

// Columns and bars share this list, so a key added here is accepted by both kinds.
Schema columnSchema()
{
    return {{"areaColor", {Color}}, {"areaColorBelowBaseline", {Color}}, {"areaColorGradient", {Color}},
            {"areaColorGradientBelowBaseline", {Color}}, {"lineColor", {Color}},
            {"lineColorBelowBaseline", {Color}}, {"lineWidth", {Real}}, {"showArea", {Bool}},
            {"showAreaWithGradient", {Bool}}};
}

const QHash<int, Schema>& schemas()
{
    // Built on the first call and shared by every node. Each kind's pairs keep their order, which
    // is the order keys() returns.
    static const QHash<int, Schema> all = {
        {StyleNode::Chart,
         {{"backgroundColor", {Color}}, {"backgroundColorGradient", {Color}}, {"borderColor", {Color}},
          {"borderWidth", {Real}}, {"plotAreaBackgroundColor", {Color}}, {"plotAreaBorderColor", {Color}},
          {"plotAreaBorderWidth", {Real}}, {"canvasBackgroundColor", {Color}}}},
        {StyleNode::MainTitle,
         {{"titleCentresOn", {Int}}, {"overlapChartTitle", {Bool}}, {"textColor", {Color}}, {"font", {Font}},
          {"minimumFontSize", {Real}}, {"textAlign", {Int}}, {"backgroundColor", {Color}}, {"position", {Int}}}},
        {StyleNode::Legend,
         {{"font", {Font}}, {"fontColor", {Color}}, {"textAlignment", {Int}}, {"titleFont", {Font}},
          {"titleFontColor", {Color}}, {"marginWidth", {Real}}, {"borderColor", {Color}}, {"borderWidth", {Real}},
          {"cornerRadius", {Real}}, {"showSymbols", {Bool}}, {"symbolAlignment", {Int}}, {"orientation", {Int}},
          {"areaColor", {Color}}, {"horizontalPadding", {Real}}, {"verticalPadding", {Real}}}},
        {StyleNode::Axis,
         {{"lineColor", {Color}}, {"lineWidth", {Real}}, {"interSeriesPadding", {Real}},
          {"interSeriesSetPadding", {Real}}, {"majorTickStyle", {NodeType, StyleNode::Tick}},
          {"minorTickStyle", {NodeType, StyleNode::Tick}},
          {"majorGridLineStyle", {NodeType, StyleNode::MajorGridLine}},
          {"gridStripeStyle", {NodeType, StyleNode::GridStripe}},
          {"titleStyle", {NodeType, StyleNode::AxisTitle}}}},
        {StyleNode::Tick, tickSchema()},
        {StyleNode::MajorGridLine,
         {{"showMajorGridLines", {Bool}}, {"showMajorGridLinesSet", {Bool}}, {"dashedMajorGridLines", {Bool}},
          {"dashedMajorGridLinesSet", {Bool}}, {"lineColor", {Color}}, {"lineWidth", {Real}},
          {"dashStyle", {List}}}},
        {StyleNode::GridStripe,
         {{"stripeColor", {Color}}, {"alternateStripeColor", {Color}}, {"showGridStripes", {Bool}},
          {"showGridStripesSet", {Bool}}}},
        {StyleNode::AxisTitle,
         {{"titleOrientation", {Int}}, {"textColor", {Color}}, {"font", {Font}}, {"minimumFontSize", {Real}},
          {"textAlign", {Int}}, {"backgroundColor", {Color}}, {"position", {Int}}}},
        {StyleNode::Crosshair,
         {{"lineWidth", {Real}}, {"lineColor", {Color}}, {"defaultFont", {Font}}, {"defaultTextColor", {Color}},
          {"defaultLabelBackgroundColor", {Color}}, {"defaultBackgroundColor", {Color}},
          {"defaultCornerRadius", {Real}}, {"defaultBorderWidth", {Real}}, {"defaultBorderColor", {Color}},
          {"defaultKeyValuesPerRow", {Int}}}},
        {StyleNode::BoxGesture,
         {{"boxLineColor", {Color}}, {"boxLineWidth", {Real}}, {"trackingLineColor", {Color}},
          {"trackingLineWidth", {Real}}}},
        {StyleNode::Point,
         {{"showPoints", {Bool}}, {"color", {Color}}, {"colorBelowBaseline", {Color}}, {"innerColor", {Color}},
          {"innerColorBelowBaseline", {Color}}, {"gradient", {Real}}, {"radius", {Real}}}},
        {StyleNode::LineSeries,
         {{"lineColor", {Color}}, {"lineColorBelowBaseline", {Color}}, {"lineWidth", {Real}}, {"showFill", {Bool}},
          {"fillWithGradient", {Bool}}, {"areaColor", {Color}}, {"areaColorBelowBaseline", {Color}},
          {"areaColorGradient", {Color}}, {"areaColorGradientBelowBaseline", {Color}}, {"areaLineColor", {Color}},
          {"areaLineColorBelowBaseline", {Color}}, {"pointStyle", {NodeType, StyleNode::Point}}}},
        {StyleNode::BandSeries,
         {{"lineWidth", {Real}}, {"showFill", {Bool}}, {"areaColorNormal", {Color}}, {"areaColorInverted", {Color}},
          {"lineColorHigh", {Color}}, {"lineColorLow", {Color}}, {"pointStyle", {NodeType, StyleNode::Point}}}},
        {StyleNode::ColumnSeries, columnSchema()},
        {StyleNode::BarSeries, columnSchema()},
        {StyleNode::ScatterSeries, {{"pointStyle", {NodeType, StyleNode::Point}}}},
        {StyleNode::DonutSeries,
         {{"crustThickness", {Real}}, {"initialRotation", {Real}}, {"protrusion", {Real}}, {"showCrust", {Bool}},
          {"showFlavour", {Bool}}, {"showLabels", {Bool}}, {"chartEffect", {Int}}, {"labelFont", {Font}},
          {"labelFontColor", {Color}}, {"labelBackgroundColor", {Color}}, {"flavourColors", {List}},
          {"crustColors", {List}}}},
        {StyleNode::OHLCSeries,
         {{"trunkWidth", {Real}}, {"armWidth", {Real}}, {"risingColor", {Color}}, {"fallingColor", {Color}},
          {"risingColorGradient", {Color}}, {"fallingColorGradient", {Color}}}},
        {StyleNode::CandlestickSeries,
         {{"outlineWidth", {Real}}, {"outlineColor", {Color}}, {"stickWidth", {Real}}, {"stickColor", {Color}},
          {"risingColor", {Color}}, {"fallingColor", {Color}}, {"risingColorGradient", {Color}},
          {"fallingColorGradient", {Color}}}},
    };
    return all;
}

const KeySpec* specFor(StyleNode::Kind kind, const QString& key)
{
    // On a const QHash, [] returns a copy, but the copied QList shares its data with the static
    // table, so the pointer returned below stays valid. A loop that made the list detach would
    // leave it dangling. A kind without a schema gives an empty list and so nullptr.
    const Schema& s = schemas()[kind];
    for (const auto& entry : s)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

// Converts a value to the key's type; false when it cannot be.
bool fit(const KeySpec& spec, QVariant& v)
{
    // v is rewritten only when the conversion succeeds; on false it's as the caller passed it.
    switch (spec.type) {
    case Color: {
        if (v.metaType().id() == QMetaType::QColor)
            return true;
        // A colour name such as "red" or a form such as "#ff8800" is parsed once here and stored
        // as a QColor.
        if (v.metaType().id() == QMetaType::QString) {
            QColor c = QColor::fromString(v.toString());
            if (!c.isValid())
                return false;
            v = c;
            return true;
        }
        return false;
    }
    case Real:
    case Int:
    case Bool: {
        bool ok = false;
        const int id = v.metaType().id();
        // Strings are refused by type because canConvert() would let them through: a number key
        // takes 12 but not "12".
        if (id == QMetaType::QString || id == QMetaType::QColor || id == QMetaType::QFont || !v.canConvert<double>())
            return false;
        // Numbers go through double whatever the target type: true becomes 1.0 for a Real key, and
        // 2 becomes true for a Bool key.
        double d = v.toDouble(&ok);
        if (!ok)
            return false;
        if (spec.type == Real)
            v = d;
        else if (spec.type == Int)
            v = NumberCast::clamped<int>(d);
        else
            v = d != 0.0;
        return true;
    }
    case Font:
        return v.metaType().id() == QMetaType::QFont;
    case Text:
        return v.metaType().id() == QMetaType::QString;
    case List:
        // A single string doesn't count as a list, whereas a QStringList does and is stored as a
        // QVariantList.
        if (!v.canConvert<QVariantList>() || v.metaType().id() == QMetaType::QString)
            return false;
        v = v.toList();
        return true;
    case NodeType:
        return false; // handled by the caller
    }
    return false;
}
} // namespace

StyleNode::StyleNode(Kind kind, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
{
}

QStringList StyleNode::keys() const
{
    QStringList out;
    for (const auto& entry : schemas()[m_kind])
        out << entry.first;
    return out;
}

bool StyleNode::hasKey(const QString& key) const
{
    return specFor(m_kind, key) != nullptr;
}

int StyleNode::childKind(const QString& key) const
{
    const KeySpec* spec = specFor(m_kind, key);
    // An unknown key and a plain value key both give -1, so callers test for a child key with >=
    // 0.
    return spec && spec->type == NodeType ? spec->childKind : -1;
}

// Reading creates nothing, unlike child(). For a child key the node returned may therefore belong
// to the fallback, and writing to it would change the fallback; use child() to get one to edit.
QVariant StyleNode::value(const QString& key) const
{
    if (childKind(key) >= 0) {
        StyleNode* own = ownChild(key);
        if (own)
            return QVariant::fromValue(own);
        return m_fallback ? m_fallback->value(key) : QVariant();
    }
    auto it = m_values.constFind(key);
    // Presence decides, not content: a stored null ends the search here, and color() and the other
    // typed readers turn it into their default.
    if (it != m_values.constEnd())
        return it.value();
    return m_fallback ? m_fallback->value(key) : QVariant();
}

// On false nothing has been stored and no signal sent.
bool StyleNode::setValue(const QString& key, const QVariant& value)
{
    const KeySpec* spec = specFor(m_kind, key);
    if (!spec)
        return false;
    if (spec->type == NodeType) {
        // Null on a child key removes the node's own child, so reads reach the fallback again.
        // This is the opposite of a plain key, where a stored null hides the fallback.
        if (value.isNull()) {
            setChild(key, nullptr);
            return true;
        }
        auto* node = qobject_cast<StyleNode*>(value.value<QObject*>());
        // The kinds must match: majorTickStyle of an axis takes a Tick node and refuses a
        // GridStripe.
        if (!node || node->kind() != spec->childKind)
            return false;
        setChild(key, node);
        return true;
    }
    // fit() converts in place, so it works on a copy.
    QVariant v = value;
    if (!v.isNull() && !fit(*spec, v))
        return false;
    // A null value means "none": stored as such, so it also hides the fallback's value.
    m_values.insert(key, v.isNull() ? QVariant() : v);
    // Sent after the value is stored, so a directly connected slot reads the new one. Storing an
    // equal value sends it as well.
    emit changed();
    return true;
}

// Takes one step per dot: "majorTickStyle.lineColor" goes to the child majorTickStyle and sets
// lineColor there. Children on the way are created when missing, and they remain even if the last
// key is refused.
bool StyleNode::setValueForKeyPath(const QString& keyPath, const QVariant& value)
{
    const int dot = keyPath.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return setValue(keyPath, value);
    const QString head = keyPath.left(dot);
    // This check also guarantees that child() below doesn't return null.
    if (childKind(head) < 0)
        return false;
    return child(head)->setValueForKeyPath(keyPath.mid(dot + 1), value);
}

QVariant StyleNode::valueForKeyPath(const QString& keyPath) const
{
    const int dot = keyPath.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return value(keyPath);
    // Each step goes through value(), so the walk may continue in a fallback's child. A step that
    // finds no node gives an invalid QVariant.
    auto* node = qobject_cast<StyleNode*>(value(keyPath.left(dot)).value<QObject*>());
    return node ? node->valueForKeyPath(keyPath.mid(dot + 1)) : QVariant();
}

StyleNode* StyleNode::ownChild(const QString& key) const
{
    return m_children.value(key, nullptr);
}

// Gives this node a child of its own on first use, so that edits don't reach the fallback's child.
// Returns nullptr for a key that holds no child.
StyleNode* StyleNode::child(const QString& key)
{
    const int kind = childKind(key);
    if (kind < 0)
        return nullptr;
    if (StyleNode* own = ownChild(key))
        return own;
    auto* node = new StyleNode(Kind(kind), this);
    // The fallback creates its child too if it has none, and so on along the chain, so the new
    // node inherits values key by key.
    if (m_fallback)
        node->setFallback(m_fallback->child(key));
    // No changed() is sent for the new child, as it holds no values yet.
    m_children.insert(key, node);
    connect(node, &StyleNode::changed, this, &StyleNode::changed);
    return node;
}

void StyleNode::setChild(const QString& key, StyleNode* node)
{
    if (childKind(key) < 0)
        return;
    // Taken out of the map before it is released, so no lookup can return a node that awaits
    // deletion. Setting the current child again keeps it alive.
    StyleNode* old = m_children.take(key);
    if (old && old != node)
        old->deleteLater();
    if (node) {
        // The parent now owns the node and deletes it along with itself.
        node->setParent(this);
        m_children.insert(key, node);
        // Setting the same node twice would otherwise connect it twice, and each edit would be
        // reported twice.
        connect(node, &StyleNode::changed, this, &StyleNode::changed, Qt::UniqueConnection);
    }
    emit changed();
}

void StyleNode::setFallback(StyleNode* fallback)
{
    m_fallback = fallback;
    // Existing children still point at the old fallback's children, so they are tied again, level
    // by level. child() may create missing nodes in the new fallback; a null fallback clears the
    // links all the way down.
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        it.value()->setFallback(fallback ? fallback->child(it.key()) : nullptr);
}

StyleNode* StyleNode::clone(QObject* parent) const
{
    auto* copy = new StyleNode(m_kind, parent);
    copy->m_values = m_values;
    // The fallback is shared and not cloned. setChild() leaves a node's fallback alone, so the
    // cloned children keep theirs too.
    copy->m_fallback = m_fallback;
    for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it)
        copy->setChild(it.key(), it.value()->clone());
    return copy;
}

// A nested map of what this node itself holds, with stored nulls but without the fallback's
// values. Each level records its kind under "@kind", which matches no schema key.
QVariantMap StyleNode::settings() const
{
    QVariantMap out = m_values;
    for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it)
        out.insert(it.key(), it.value()->settings());
    out.insert(QStringLiteral("@kind"), int(m_kind));
    return out;
}

// The default is returned when the key is unknown, unset along the whole chain, or stored as null.
QColor StyleNode::color(const QString& key, const QColor& otherwise) const
{
    QVariant v = value(key);
    return v.isNull() ? otherwise : v.value<QColor>();
}

double StyleNode::real(const QString& key, double otherwise) const
{
    QVariant v = value(key);
    // Zero isn't null: a stored width of 0 is returned as 0 and not replaced by the default.
    return v.isNull() ? otherwise : v.toDouble();
}

bool StyleNode::flag(const QString& key, bool otherwise) const
{
    QVariant v = value(key);
    return v.isNull() ? otherwise : v.toBool();
}

int StyleNode::integer(const QString& key, int otherwise) const
{
    QVariant v = value(key);
    return v.isNull() ? otherwise : v.toInt();
}

QFont StyleNode::font(const QString& key, const QFont& otherwise) const
{
    QVariant v = value(key);
    // For a font key fit() lets only a QFont in, so a value that isn't null unpacks as it was
    // stored.
    return v.isNull() ? otherwise : v.value<QFont>();
}
