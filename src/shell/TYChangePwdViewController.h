#pragma once
#include "Button.h"
#include "TYHttpServiceDelegate.h"
#include "TableView.h"
#include "TextField.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "ViewController.h"

#include <QPointer>

class Notification;
class View;

// Lets a signed-in user replace the password: the current one, the new one
// and its confirmation, checked and sent as "MobileResetPassword" with the
// sign-in token. The screen stays open after a success, its fields emptied.
class TYChangePwdViewController : public ViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public TYHttpServiceDelegate
{
    Q_OBJECT
public:
    explicit TYChangePwdViewController(const QString& nibName = QStringLiteral("TYChangePwdViewController"),
                                       QObject* parent = nullptr);
    ~TYChangePwdViewController() override;

    TableView* tableView() const { return m_tableView; }
    // Made when their rows first show, then kept.
    TextField* oldPasswordField() const { return m_oldPasswordField; }
    TextField* nicePasswordField() const { return m_nicePasswordField; }
    TextField* confirmPasswordField() const { return m_confirmPasswordField; }
    Button* saveButton() const { return m_saveButton; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void configSubViews();

    Q_INVOKABLE void handleBackButtonTapped();
    void handleRightBarButtonItemTapped();

    // A dimmed overlay; unless alwaysShow, hideHud() after 1 s.
    void showToast(const QString& text, int mode, bool alwaysShow);
    // The save button works again and every overlay of view goes.
    void hideHud(View* view);
    // "网络连接已断开", then hideHud() after 2 s.
    void showHud();
    void handleNetWorkStatusNotification(const Notification& notification);

    int numberOfSectionsInTableView(TableView*) override { return 2; }
    int numberOfRowsInSection(TableView*, int section) override { return section == 0 ? 1 : 2; }
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(TableView*, int) override { return 20; }

    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

private:
    TextField* wrapTextFiledInstance(const QRectF& frame);
    void configOldPwdTextFiled(TextField* field);
    void configNewPwdTextFiled(TextField* field);
    void configConfirmPwdTextFiled(TextField* field);
    void hideHudAfter(double seconds);

    QPointer<TableView> m_tableView;
    QPointer<TextField> m_oldPasswordField;
    QPointer<TextField> m_nicePasswordField;
    QPointer<TextField> m_confirmPasswordField;
    QPointer<Button> m_saveButton;
    // Where a field waits while its row's cell shows another row.
    QPointer<View> m_fieldParking;
};
