/*
 * Declares a screen that acts as data source and delegate of its own table and as delegate of its
 * text field. The views are built once when the screen loads and are reached through guarded
 * pointers afterwards. Two flags record the keyboard's state for the scroll and notification
 * handlers.
 */
#pragma once
#include "Button.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TextField.h"
#include "TextFieldDelegate.h"
#include "View.h"
#include "ViewController.h"

#include <QPointer>

class Notification;

// A layout study of a chat: fifty numbered rows over an input bar that
// follows the keyboard. It holds no messages and sends nothing.
class TYConversationViewController : public ViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate,
                                     public TextFieldDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowCount = 50;

    explicit TYConversationViewController(const QString& nibName = QStringLiteral("TYConversationViewController"),
                                          QObject* parent = nullptr);

    // This and the other view getters return null until configSubView has run, and again once the
    // view in question is destroyed.
    TableView* msgTableView() const { return m_msgTableView; }
    View* footerView() const { return m_footerView; }
    View* containerView() const { return m_containerView; }
    TextField* msgTextField() const { return m_msgTextField; }
    Button* sendButton() const { return m_sendButton; }
    // The keyboard was last seen on screen.
    bool isEditing() const { return m_isEditing; }
    // A keyboard adjustment is under way.
    bool isAnimating() const { return m_isAnimating; }

    void loadView() override;
    void viewDidLoad() override;

    void configSubView();
    // "关闭".
    void handleLeftButtonTapped();
    void handleSendButtonTapped() {}
    void handleKeyBoardFrameWillChangeNotification(const Notification& notification);

    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    // Closes the keyboard if the text field has it, unless m_isAnimating says the scroll came from
    // the keyboard handler.
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void textFieldDidBeginEditing(TextField*) override {}

private:
    QPointer<TableView> m_msgTableView;
    QPointer<View> m_footerView;
    QPointer<View> m_containerView;
    QPointer<TextField> m_msgTextField;
    QPointer<Button> m_sendButton;
    // Written when the keyboard animation completes, so during the animation it still holds the
    // earlier state.
    bool m_isEditing = false;
    // Has to be false outside the keyboard handler, or scrolling would no longer close the
    // keyboard.
    bool m_isAnimating = false;
};
