#pragma once
#include "GestureRecognizerDelegate.h"
#include "TYRemoteMessage.h"
#include "TYSideMenuScreen.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"

#include <QList>
#include <QPointer>

class BarButtonItem;
class Notification;
class TableView;

// The push-notice inbox, side-menu row 6: the stored notices, newest first,
// read again each time it is shown and whenever a new notice is announced.
// Notices are deleted one by one, by a swipe or in the edit mode.
class TYMessageViewController : public TYSideMenuScreen,
                                public TableViewDataSource,
                                public TableViewDelegate,
                                public GestureRecognizerDelegate
{
    Q_OBJECT
public:
    // Posted when a notice has been stored.
    static const QString kRemoteMessageNotification;
    static constexpr double kRowHeight = 110;

    explicit TYMessageViewController(const QString& nibName = QStringLiteral("TYMessageViewController"),
                                     QObject* parent = nullptr);
    ~TYMessageViewController() override;

    QList<TYRemoteMessage> msgArray() const { return m_msgArray; }
    // Reloads the list; "编辑" is enabled exactly when there is a notice.
    void setMsgArray(const QList<TYRemoteMessage>& messages);
    void loadDataSource();

    TableView* tableView() const;
    BarButtonItem* editButton() const;
    BarButtonItem* doneButton() const;
    void handleEditButtonTapped();
    void handleDoneButtonTapped();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- table
    int numberOfRowsInSection(TableView*, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView*, const IndexPath&) override { return kRowHeight; }
    bool canEditRowAtIndexPath(TableView*, const IndexPath& indexPath) override;
    void commitEditingStyle(TableView* tableView, EditingStyle style, const IndexPath& indexPath) override;
    QString titleForDeleteConfirmationButtonForRowAtIndexPath(TableView*, const IndexPath&) override;

    // The side-menu drag: a swipe on a notice belongs to the notice's delete.
    bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch) override;

private:
    void configSubViews();
    BarButtonItem* navButton(const QString& title, std::function<void()> action);
    void takeGestureRecognizers(bool take);

    QList<TYRemoteMessage> m_msgArray;
    QPointer<TableView> m_tableView;
    QPointer<BarButtonItem> m_editButton;
    QPointer<BarButtonItem> m_doneButton;
};
