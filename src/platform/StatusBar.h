#pragma once
#include "View.h"

// The 20-point strip at the top of the window with the time; it lies over
// every screen and takes no touches. Style 0 draws dark text, 1 light text.
// The time follows the platform clock: it is redrawn at every new minute.
class StatusBar : public View
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    int style() const { return m_style; }
    void setStyle(int style);
    // The time shown, "HH:mm".
    QString timeText() const { return m_time; }

protected:
    void draw(QPainter& painter) override;
    void showEvent(QShowEvent* event) override;

private:
    void tick();

    int m_style = 1;
    QString m_time;
    quint64 m_tickGeneration = 0;
};
