#pragma once
#include "View.h"

#include <QPointer>
#include <QStringList>

class Button;
class Label;

// A message box laid over the whole window as a layer: title, message and
// buttons. It never blocks: show() returns at once and the delegate hears of
// the tapped button later. Button indexes: the cancel button is 0 when there
// is one, the other buttons follow in order.
class AlertView : public View
{
    Q_OBJECT
public:
    // delegate: an AlertViewDelegate QObject or null; held weakly.
    AlertView(const QString& title, const QString& message, QObject* delegate, const QString& cancelButtonTitle,
              const QStringList& otherButtonTitles = {});

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    int numberOfButtons() const { return int(m_titles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_titles.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    Button* buttonAtIndex(int index) const { return m_buttons.value(index); }
    bool isVisible() const { return m_shown; }
    // On the key window; deletes itself once dismissed.
    void show();
    void dismissWithClickedButtonIndex(int index, bool animated);
    void layoutSubviews() override;

signals:
    void dismissed(int buttonIndex);

protected:
    void draw(QPainter& painter) override;

private:
    void tapped(int index);

    QString m_title;
    QString m_message;
    QStringList m_titles;
    int m_cancelIndex = -1;
    QPointer<QObject> m_delegate;
    Label* m_titleLabel;
    Label* m_messageLabel;
    QList<Button*> m_buttons;
    QRectF m_box;
    bool m_shown = false;
    bool m_done = false;
};
