#pragma once
#include "EdgeInsets.h"
#include "Responder.h"
#include "View.h"

#include <QColor>
#include <QFont>
#include <QPointer>

class QTextEdit;

// Several lines of text, editable or not. A read-only view can turn web
// addresses and phone numbers into links that open through the application.
class TextView : public View, public Responder
{
    Q_OBJECT
public:
    enum DataDetector { DetectNone = 0, DetectPhoneNumbers = 1, DetectLinks = 2 };

    explicit TextView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QString text() const;
    // From code: no textViewDidChange.
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor& color);
    Qt::Alignment textAlignment() const { return m_align; }
    void setTextAlignment(Qt::Alignment a);
    bool isEditable() const { return m_editable; }
    void setEditable(bool on);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on);
    int dataDetectorTypes() const { return m_detectors; }
    void setDataDetectorTypes(int types);
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets& inset);
    int returnKeyType() const { return m_returnKey; }
    void setReturnKeyType(int type) { m_returnKey = type; }

    // A TextViewDelegate QObject, or null.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    // Width as given, height of the whole text at that width.
    QSizeF sizeThatFits(const QSizeF& size) const override;
    // The links found in the text, in order (http..., tel:...).
    QList<QUrl> links() const;
    // The link at a point of the view, or an empty URL.
    QUrl linkAt(const QPointF& point) const;
    // Typing, as key presses give it.
    void insertText(const QString& text);
    void deleteBackward();
    // Number of laid-out lines at the current width.
    int lineCount() const;
    double lineHeight() const;

    QTextEdit* editor() const { return m_edit; }

    void touchesEnded(const Touch& touch) override;
    void layoutSubviews() override;
    bool responderShouldBegin() override;
    void responderDidBegin() override;
    void responderDidEnd() override;

signals:
    void textChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    class TextViewDelegate* viewDelegate() const;
    void render();
    void textEdited();

    QTextEdit* m_edit;
    QString m_plain;
    QFont m_font;
    QColor m_color = Qt::black;
    Qt::Alignment m_align = Qt::AlignLeft;
    EdgeInsets m_inset;
    QPointer<QObject> m_delegate;
    int m_detectors = DetectNone;
    int m_returnKey = 0;
    bool m_editable = true;
    bool m_scrollEnabled = true;
    bool m_rendering = false;
};
