/*
 * Declares a bar whose titles, tint and selected scope live in the bar itself, so that the scope
 * control can be thrown away and rebuilt from them. Text, scope and cancel events reach both the
 * delegate and the signals, so a controller can listen without taking the delegate's place. The
 * search key and the end of editing reach the delegate alone.
 */
#pragma once
#include "Image.h"
#include "TextFieldDelegate.h"
#include "View.h"

#include <QColor>
#include <QPointer>
#include <QStringList>

class Button;
class SegmentedControl;
class TextField;

// A search field with an optional cancel button and, below it, an optional
// row of scope buttons. It takes the keyboard through its field.
class SearchBar : public View, public TextFieldDelegate
{
    Q_OBJECT
public:
    static constexpr double kBarHeight = 44;
    static constexpr double kScopeBarHeight = 44;

    explicit SearchBar(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QString text() const;
    // From code: no textDidChange.
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& text);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& c);
    Image backgroundImage() const { return m_background; }
    void setBackgroundImage(const Image& image);

    QStringList scopeButtonTitles() const { return m_scopes; }
    void setScopeButtonTitles(const QStringList& titles);
    int selectedScopeButtonIndex() const;
    void setSelectedScopeButtonIndex(int index);
    bool showsScopeBar() const { return m_showsScopeBar; }
    void setShowsScopeBar(bool on);
    bool showsCancelButton() const { return m_showsCancel; }
    void setShowsCancelButton(bool on, bool animated = false);

    // A SearchBarDelegate QObject, or null.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    // Null again once the delegate object is destroyed, as the QPointer clears itself.
    QObject* delegate() const { return m_delegate; }

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    TextField* searchField() const { return m_field; }
    Button* cancelButton() const { return m_cancel; }
    // Null while there are no scope titles. Setting titles replaces the control, so do not keep
    // this pointer across setScopeButtonTitles().
    SegmentedControl* scopeBar() const { return m_scopeBar; }

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void layoutSubviews() override;

    // Called by the field, whose delegate is the bar; not meant for users of the bar.
    bool textFieldShouldBeginEditing(TextField*) override;
    void textFieldDidBeginEditing(TextField*) override;
    void textFieldDidEndEditing(TextField*) override;
    bool textFieldShouldReturn(TextField*) override;

signals:
    void editingBegan();
    void textEdited(const QString& text);
    void scopeChanged(int index);
    void cancelClicked();

protected:
    void draw(QPainter& painter) override;

private:
    // The class keyword also declares the name at namespace scope, so no separate forward
    // declaration is needed.
    class SearchBarDelegate* barDelegate() const;
    void rebuildScopeBar();

    TextField* m_field;
    Button* m_cancel;
    SegmentedControl* m_scopeBar = nullptr;
    QPointer<QObject> m_delegate;
    QStringList m_scopes;
    QColor m_tint = QColor(0, 122, 255);
    Image m_background;
    // Kept within the titles' range, and 0 when there are none.
    int m_scopeIndex = 0;
    bool m_showsScopeBar = false;
    bool m_showsCancel = false;
};
