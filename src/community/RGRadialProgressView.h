#pragma once
#include "RGRadialProgressLabel.h"
#include "View.h"

#include <QPointer>
#include <QSharedPointer>

class RGRadialProgressTheme;

// A quantity drawn as the filled part of a disc, with its percentage in a
// label in the middle. The filled part grows from the top in the ring's
// direction; the hole in the middle lets what lies below show through. Two
// extras serve a return in percent: isNagitive puts a minus sign before the
// percentage, and pfRate shows the return itself, coloured by its sign.
class RGRadialProgressView : public View
{
    Q_OBJECT
public:
    explicit RGRadialProgressView(const QRectF& frame, QWidget* parent = nullptr);
    RGRadialProgressView(const QRectF& frame, const QSharedPointer<RGRadialProgressTheme>& theme,
                         QWidget* parent = nullptr);

    float progressTotal() const { return m_progressTotal; }
    void setProgressTotal(float total);
    float progressCounter() const { return m_progressCounter; }
    void setProgressCounter(float counter);
    bool clockwise() const { return m_clockwise; }
    void setClockwise(bool clockwise);
    // Counted from 1.
    unsigned startingSlice() const { return m_startingSlice; }
    void setStartingSlice(unsigned slice);
    RGRadialProgressTheme* theme() const { return m_theme.data(); }
    void setTheme(const QSharedPointer<RGRadialProgressTheme>& theme);
    RGRadialProgressLabel* label() const { return m_label; }
    bool isNagitive() const { return m_isNagitive; }
    // Takes effect with the next change of counter or total.
    void setIsNagitive(bool negative) { m_isNagitive = negative; }
    float pfRate() const { return m_pfRate; }
    // Replaces the percentage: the rate with two decimals, red from 0 up,
    // green below. Set after counter, total and isNagitive.
    void setPfRate(float rate);
    unsigned internalPadding() const { return m_internalPadding; }
    void setInternalPadding(unsigned padding);

    QString accessibilityLabel() const { return m_accessibilityLabel; }
    // The percentage with two decimals.
    QString accessibilityValue() const { return m_accessibilityValue; }

    // The label's text for the current counter and total.
    void notifyProgressChange();

signals:
    // The thickness of the ring's theme changed, or the theme was replaced.
    void themeThicknessChanged();

protected:
    void draw(QPainter& painter) override;

private:
    void internalInitWithTheme(const QSharedPointer<RGRadialProgressTheme>& theme);
    void drawSlices(QPainter& p, unsigned slicesCount, unsigned completed, double radius, const QPointF& center);
    void drawSlicesSeparators(QPainter& p, const QSizeF& viewSize, const QPointF& center);
    void drawCenter(QPainter& p, const QSizeF& viewSize, const QPointF& center);

    float m_progressTotal = 1;
    float m_progressCounter = 0;
    bool m_clockwise = true;
    unsigned m_startingSlice = 1;
    QSharedPointer<RGRadialProgressTheme> m_theme;
    QPointer<RGRadialProgressLabel> m_label;
    bool m_isNagitive = false;
    float m_pfRate = 0;
    unsigned m_internalPadding = 2;
    QString m_accessibilityLabel;
    QString m_accessibilityValue;
};
