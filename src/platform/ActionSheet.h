#pragma once
#include "View.h"

#include <QPointer>
#include <QStringList>

class BarButtonItem;
class Button;
class Label;

// A choice of actions rising from the bottom of the window as a layer.
// Button indexes: the destructive button (if any), then the other buttons,
// then the cancel button last. Non-blocking; the delegate hears of the choice.
class ActionSheet : public View
{
    Q_OBJECT
public:
    // delegate: an ActionSheetDelegate QObject or null; held weakly.
    ActionSheet(const QString& title, QObject* delegate, const QString& cancelButtonTitle,
                const QString& destructiveButtonTitle, const QStringList& otherButtonTitles = {});

    int numberOfButtons() const { return int(m_titles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_titles.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    Button* buttonAtIndex(int index) const { return m_buttons.value(index); }
    bool isVisible() const { return m_shown; }
    // Both show the sheet at the bottom of the view's window.
    void showInView(View* view);
    void showFromBarButtonItem(BarButtonItem* item, bool animated);
    void dismissWithClickedButtonIndex(int index, bool animated);
    void layoutSubviews() override;

protected:
    void draw(QPainter& painter) override;
    // A tap outside the sheet counts as cancel.
    void touchesEnded(const Touch& touch) override;

private:
    void present();

    QString m_title;
    QStringList m_titles;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    QPointer<QObject> m_delegate;
    Label* m_titleLabel;
    QList<Button*> m_buttons;
    QRectF m_panel;
    bool m_shown = false;
    bool m_done = false;
};
