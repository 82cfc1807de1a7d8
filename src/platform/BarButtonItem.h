#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class View;

// An item of the navigation bar. The screens make theirs of a custom view
// (a Button with images); a title-only item gets a plain bar button.
class BarButtonItem : public QObject
{
    Q_OBJECT
public:
    // Takes ownership of the view.
    explicit BarButtonItem(View* customView, QObject* parent = nullptr);
    BarButtonItem(const QString& title, QObject* receiver, std::function<void()> action, QObject* parent = nullptr);
    ~BarButtonItem() override;

    View* customView() const { return m_view; }
    QString title() const { return m_title; }
    bool isEnabled() const { return m_enabled; }
    // Passed on to a custom view that is a control.
    void setEnabled(bool enabled);

signals:
    void changed();

private:
    QPointer<View> m_view;
    QString m_title;
    bool m_enabled = true;
};
