#pragma once
#include "View.h"

#include <QPointer>

class Button;
class ImageView;
class Label;

// One row of a table: a content view with the standard text, detail and
// image, an accessory at the right, and the delete button of a swipe. While
// that button shows, the row's bounds origin lies the button's width to the
// right (contentOffset()), so that everything on the row slides left out of
// its way: the content view, and the views a screen puts on the cell itself.
class TableViewCell : public View
{
    Q_OBJECT
public:
    enum Style { StyleDefault, StyleValue1, StyleValue2, StyleSubtitle };
    enum AccessoryType { AccessoryNone, AccessoryDisclosureIndicator, AccessoryCheckmark };
    enum SelectionStyle { SelectionStyleNone, SelectionStyleBlue, SelectionStyleGray };

    explicit TableViewCell(Style style = StyleDefault, const QString& reuseIdentifier = QString(),
                           QWidget* parent = nullptr);

    Style style() const { return m_style; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }

    View* contentView() const { return m_contentView; }
    Label* textLabel() const { return m_textLabel; }
    // Null in the default style.
    Label* detailTextLabel() const { return m_detailLabel; }
    // Made on first use.
    ImageView* imageView();

    AccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(AccessoryType type);
    View* accessoryView() const { return m_accessoryView; }
    // The cell shows view at its right, vertically centred. A view replaced
    // here stays a hidden child of the cell (the screen may still hold it).
    void setAccessoryView(View* view);

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle s) { m_selectionStyle = s; update(); }
    View* selectedBackgroundView() const { return m_selectedBackground; }
    void setSelectedBackgroundView(View* view);
    View* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(View* view);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);

    // Set by the table.
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool editable);
    bool showsDeleteConfirmation() const { return m_deleteButton != nullptr; }
    Button* deleteConfirmationButton() const { return m_deleteButton; }
    void setShowsSeparator(bool on) { m_separator = on; update(); }

    // Called before the table hands the cell out again.
    virtual void prepareForReuse();
    void layoutSubviews() override;
    View* hitTest(const QPointF& point) override;

signals:
    void deleteConfirmed();
    void deleteControlTapped();

protected:
    void draw(QPainter& painter) override;

private:
    friend class TableView;
    void showDeleteConfirmation(const QString& title);
    void hideDeleteConfirmation(bool animated = true);
    void dropLeavingDeleteButton();
    QRectF accessoryRect() const;
    // In own coordinates: right of the content, so at the row's end once it has slid.
    QRectF deleteButtonFrame() const;

    Style m_style;
    QString m_reuseIdentifier;
    View* m_contentView;
    Label* m_textLabel;
    Label* m_detailLabel = nullptr;
    ImageView* m_imageView = nullptr;
    AccessoryType m_accessoryType = AccessoryNone;
    QPointer<View> m_accessoryView;
    QPointer<View> m_selectedBackground;
    QPointer<View> m_backgroundView;
    Button* m_deleteButton = nullptr;
    // A hidden row's button, going out with the content as it slides back.
    QPointer<Button> m_leavingDeleteButton;
    // Guarded rather than cleared from its destroyed signal: that signal also
    // fires while the cell itself is being torn down, after its members are gone.
    QPointer<Button> m_editControl;
    SelectionStyle m_selectionStyle = SelectionStyleBlue;
    bool m_selected = false;
    bool m_editing = false;
    bool m_separator = false;
};
