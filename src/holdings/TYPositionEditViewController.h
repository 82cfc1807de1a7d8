/*
 * Declares one object that serves as data source and delegate of the table, and as delegate of the
 * text fields, the delete alert and the gestures, so all their callbacks work on the same held
 * investment. The opener sets that investment, then the view loads, and only then do the table,
 * the fields and the footer exist. They are held by weak pointers, which turn null when the view
 * tree destroys them.
 */
#pragma once
#include "AlertViewDelegate.h"
#include "GestureRecognizerDelegate.h"
#include "TYInvestment.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TextField.h"
#include "TextFieldDelegate.h"
#include "ViewController.h"

#include <QPointer>
#include <QStringList>

class Button;
class Notification;

// Edits or deletes one holding of the older, phone-only book in place and
// rewrites today's snapshot of its symbol; the server is never told.
class TYPositionEditViewController : public ViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate,
                                     public TextFieldDelegate,
                                     public AlertViewDelegate,
                                     public GestureRecognizerDelegate
{
    Q_OBJECT
public:
    // Passed to Analytics when the screen appears and again when it disappears, so that the two
    // calls match.
    static const QString kPageName;
    // How long the save's or the delete's result stays before the screen moves on.
    static constexpr double kResultSeconds = 0.5;

    explicit TYPositionEditViewController(const QString& nibName = QStringLiteral("TYPositionEditViewController"),
                                          QObject* parent = nullptr);
    ~TYPositionEditViewController() override;

    // Set by the opener before the view loads.
    TYInvestment investment() const { return m_investment; }
    // The fields are filled once, in viewDidLoad. A later call changes the holding that is saved
    // or deleted but not the texts in the fields.
    void setInvestment(const TYInvestment& investment) { m_investment = investment; }

    QStringList titleArray() const { return m_titleArray; }
    // Null until viewDidLoad has run, like the price field below.
    TextField* amountTextFiled() const { return m_amountTextFiled; }
    TextField* buyPriceTextFiled() const { return m_buyPriceTextFiled; }
    // False before any save as well as after a failed one, so it cannot tell the two apart. A
    // delete does not change it.
    bool updateResult() const { return m_updateResult; }
    View* footerView() const { return m_footerView; }
    Button* deleteButton() const { return m_deleteButton; }
    TableView* tableView() const { return m_tableView; }
    Button* saveButton() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Invokable, so it can be called by name through Qt's meta-object system.
    Q_INVOKABLE void handleBackButtonTapped();
    void handleRightBarButtonItemTapped();
    void deleteButtonTapped();
    void hideHud();
    void keyboardDidShow(const Notification& notification);
    void keyboardDidHide(const Notification& notification);

    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void textFieldDidEndEditing(TextField* field) override;
    void clickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;
    bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch) override;

private:
    void configSubViews();
    View* wrapDeleteFooter();
    void refuse(TextField* field, const QString& text);
    void resignFields();
    void retireDemoRowsIfShown();
    void showResult(const QString& text, bool checkmark);
    void setGestureDelegates(bool own);
    void popScreen();

    // The working value: the save writes the typed figures into it before it updates the book.
    TYInvestment m_investment;
    // The index is the row number, and the size is the number of rows in the table.
    QStringList m_titleArray;
    QPointer<TableView> m_tableView;
    QPointer<TextField> m_amountTextFiled;
    QPointer<TextField> m_buyPriceTextFiled;
    // Kept so that wrapDeleteFooter can return the same view on a later call.
    QPointer<View> m_footerView;
    QPointer<Button> m_deleteButton;
    bool m_updateResult = false;
};
