#pragma once
#include "View.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class Window;

// The keyboard drawn in the band the platform keeps for it at the bottom of
// the window. It slides in and out as the keyboard notices go out, and shows the
// pad the first responder's keyboard type chooses: digits and delete for the
// number pad, the same with a point for the decimal pad, and otherwise
// letters with shift, a page of digits and symbols, space, delete and return.
// A key sends the responder's editor the key event a physical keyboard would,
// so it passes the same editing rules (the should-change check, the undo
// history, editing-changed, the return key's action). The editor keeps Qt's
// focus throughout: typing on a physical keyboard and input methods go on
// working beside it.
class Keyboard : public View
{
    Q_OBJECT
public:
    enum Pad { NumberPad, DecimalPad, Letters, Symbols };

    explicit Keyboard(Window* window);
    ~Keyboard() override;

    // Called with the keyboard notices: the keyboard of the window that holds
    // the input being edited slides in, a shown one slides out.
    static void keyboardWillChange(bool show, double duration);

    Pad pad() const;
    bool isShifted() const { return m_shifted && responder() == m_responder; }
    // The names of the keys on the pad shown now, as keyFrame() takes them:
    // what a key types ("a", "7", "."), or "shift", "delete", "space",
    // "return", "symbols", "letters".
    QStringList keyNames() const;
    // The key's rectangle in the keyboard's coordinates; empty when the pad
    // shown has no such key.
    QRectF keyFrame(const QString& name) const;
    // The text drawn on the return key, from the responder's return key type.
    QString returnTitle() const;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    void draw(QPainter& painter) override;

private:
    struct Key
    {
        QString name;
        QRectF frame;
    };
    // The input being edited (the last one while the keyboard slides away).
    View* responder() const;
    QList<Key> keys() const;
    static QList<Keyboard*>& keyboards();
    int keyAt(const QPointF& point) const;
    void slide(bool show, double duration);
    void followResponder();
    void press(const QString& name);
    void sendKey(int key, const QString& text);

    QPointer<Window> m_window;
    QPointer<View> m_responder;
    bool m_shown = false;
    bool m_shifted = false;
    bool m_symbols = false;
    int m_pressed = -1;
    quint64 m_slideGeneration = 0;
};
