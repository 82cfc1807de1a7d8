#pragma once
#include "View.h"

// The 20-point strip at the top of the window with the time; it lies over
// every screen and takes no touches. Style 0 draws dark text, 1 light text.
class StatusBar : public View
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    int style() const { return m_style; }
    void setStyle(int style);

protected:
    void draw(QPainter& painter) override;

private:
    int m_style = 1;
};
