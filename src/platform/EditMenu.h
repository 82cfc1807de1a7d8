#pragma once
#include "View.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <functional>

class Button;

// The bar of edit commands (cut, copy, paste, select all, undo, redo) a text
// input shows over its caret or over the clicked point. Like every overlay it
// is a layer inside the window, never a pop-up window or a nested event loop;
// it goes with a command, a touch anywhere else, a key press, or its input.
class EditMenu : public View
{
    Q_OBJECT
public:
    using Item = QPair<QString, std::function<void()>>;
    static constexpr double kHeight = 36;

    // Replaces any menu already shown. around is in window points.
    static EditMenu* show(View* owner, const QRectF& around, const QList<Item>& items);
    static EditMenu* current();
    static void dismiss();

    View* owner() const { return m_owner; }
    QStringList titles() const;
    // Where a command's button lies, in window points; empty when not shown.
    QRectF itemRectInWindow(const QString& title) const;
    // The bar in window points.
    QRectF barRect() const { return m_bar; }

    void layoutSubviews() override;
    void touchesEnded(const Touch& touch) override;

protected:
    void draw(QPainter& painter) override;

private:
    EditMenu(View* owner, const QRectF& around, const QList<Item>& items);

    QPointer<View> m_owner;
    QRectF m_around;
    QList<Item> m_items;
    QList<Button*> m_buttons;
    QRectF m_bar;
};
