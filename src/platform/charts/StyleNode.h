#pragma once
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

// One style object of the chart component (chart style, tick style, a series
// style, ...). Each kind accepts a fixed set of keys; a key the kind does not
// have, or a value of the wrong type, is refused (setValue returns false), so
// theme code can set styles by key path and learn which paths are not
// assignable. A node may fall back to another node of the same kind for the
// keys it has not set itself: axis and series styles fall back to the theme's.
class StyleNode : public QObject
{
    Q_OBJECT
public:
    enum Kind {
        Chart, MainTitle, Legend, Axis, Tick, MajorGridLine, GridStripe, AxisTitle, Crosshair, BoxGesture,
        Point, LineSeries, BandSeries, ColumnSeries, BarSeries, ScatterSeries, DonutSeries, OHLCSeries,
        CandlestickSeries
    };
    Q_ENUM(Kind)

    explicit StyleNode(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    // Keys this kind accepts.
    QStringList keys() const;
    bool hasKey(const QString& key) const;
    // Kind of the child style a key holds, or -1 for a plain value key.
    int childKind(const QString& key) const;

    // Own value, else the fallback's; null when neither has one ("none").
    QVariant value(const QString& key) const;
    bool isSet(const QString& key) const { return m_values.contains(key); }
    // False when the key is unknown or the value does not fit the key.
    // A null QVariant clears the value to "none".
    bool setValue(const QString& key, const QVariant& value);
    bool setValueForKeyPath(const QString& keyPath, const QVariant& value);
    QVariant valueForKeyPath(const QString& keyPath) const;

    // The child style under key: this node's own, made on first use (falling
    // back to the fallback's child), so writing to it never changes the fallback.
    StyleNode* child(const QString& key);
    void setChild(const QString& key, StyleNode* node);

    void setFallback(StyleNode* fallback);
    StyleNode* fallback() const { return m_fallback; }

    // Deep copy of own values and children, same fallback.
    StyleNode* clone(QObject* parent = nullptr) const;
    // Own settings as nested maps (children as maps), for comparisons.
    QVariantMap settings() const;

    // Typed reads with a default for "none".
    QColor color(const QString& key, const QColor& otherwise = QColor()) const;
    double real(const QString& key, double otherwise = 0) const;
    bool flag(const QString& key, bool otherwise = false) const;
    int integer(const QString& key, int otherwise = 0) const;
    QFont font(const QString& key, const QFont& otherwise = QFont()) const;

signals:
    void changed();

private:
    StyleNode* ownChild(const QString& key) const;
    Kind m_kind;
    QVariantMap m_values; // plain values
    QMap<QString, StyleNode*> m_children;
    QPointer<StyleNode> m_fallback;
};
