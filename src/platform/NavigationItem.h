#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class BarButtonItem;
class View;

// What the navigation bar shows for one screen: its title or title view and
// its left and right bar items. Items and the title view set here are owned
// by the navigation item.
class NavigationItem : public QObject
{
    Q_OBJECT
public:
    explicit NavigationItem(QObject* parent = nullptr);
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    View* titleView() const;
    void setTitleView(View* view);
    BarButtonItem* leftBarButtonItem() const;
    void setLeftBarButtonItem(BarButtonItem* item);
    BarButtonItem* rightBarButtonItem() const;
    void setRightBarButtonItem(BarButtonItem* item);
    // The first item stands at the far right.
    QList<BarButtonItem*> rightBarButtonItems() const;
    void setRightBarButtonItems(const QList<BarButtonItem*>& items);
    bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool hides);

signals:
    void changed();

private:
    void adopt(BarButtonItem* item);
    void release(BarButtonItem* item);

    QString m_title;
    QPointer<View> m_titleView;
    QPointer<BarButtonItem> m_left;
    QList<QPointer<BarButtonItem>> m_right;
    bool m_hidesBack = false;
};
