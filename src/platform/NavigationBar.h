#pragma once
#include "Image.h"
#include "View.h"

#include <QColor>
#include <QFont>
#include <QPointer>

class BarButtonItem;
class Label;
class NavigationItem;

// The 44-point bar at the top of a navigation controller: background, title
// (or title view) centred, left item and right items at the edges. Its look
// comes from one appearance shared by every bar, also those made later.
class NavigationBar : public View
{
    Q_OBJECT
public:
    struct Appearance
    {
        // For the default bar metrics; stretched over the bar.
        Image backgroundImage;
        QColor barButtonTint = QColor(0, 0, 0, 0);
        QColor titleTextColor = QColor(Qt::white);
        QFont titleFont;
    };
    static Appearance& appearance();
    // Redraws every bar after the appearance has changed.
    static void appearanceChanged();

    explicit NavigationBar(QWidget* parent = nullptr);

    // backItem is shown on the left when item has no left item of its own.
    void setItem(NavigationItem* item, BarButtonItem* backItem);
    NavigationItem* topItem() const { return m_item; }
    Label* titleLabel() const { return m_title; }
    void layoutSubviews() override;

protected:
    void draw(QPainter& painter) override;

private:
    void place(View* v, bool show);

    QPointer<NavigationItem> m_item;
    QPointer<BarButtonItem> m_back;
    Label* m_title;
    QList<QPointer<View>> m_shown;
};
