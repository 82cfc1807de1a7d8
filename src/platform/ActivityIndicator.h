/*
 * Declares a view that shows ongoing work: the style picks its look, and starting or stopping
 * drives the timer and, if wanted, the visibility.
 */
#pragma once
#include "View.h"

#include <QColor>

class ClockTimer;

// The spinning wheel. Turns in clock time while animating; hidden when
// stopped unless told otherwise.
class ActivityIndicator : public View
{
    Q_OBJECT
public:
    enum Style { WhiteLarge = 0, White = 1, Gray = 2 };

    explicit ActivityIndicator(int style = White, QWidget* parent = nullptr);
    int style() const { return m_style; }
    void setStyle(int style);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool on);
    QColor color() const { return m_color; }
    // Lasts until the next setStyle(), which sets the colour from the style again.
    void setColor(const QColor& c) { m_color = c; update(); }
    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void draw(QPainter& painter) override;

private:
    int m_style;
    QColor m_color;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    // Leading spoke, 0 to 11. Stopping keeps it, so a restart goes on from there.
    int m_step = 0;
    ClockTimer* m_timer;
};
