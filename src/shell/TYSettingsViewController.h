#pragma once
#include "Switch.h"
#include "TYSideMenuScreen.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"

#include <QPointer>
#include <QStringList>

// The settings screen, side-menu row 8: the commission rate, the push
// switch, the password change and the FAQ.
class TYSettingsViewController : public TYSideMenuScreen, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr double kRowHeight = 44;

    explicit TYSettingsViewController(const QString& nibName = QStringLiteral("TYSettingsViewController"), QObject* parent = nullptr);

    TableView* tableView() const { return m_tableView; }
    QStringList options() const { return m_options; }
    Switch* pushSwitch() const { return m_pushSwitch; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void configSubViews();

    // Whether any kind of remote notice is enabled.
    static bool isPushNotificationEnabled();
    // On: the push set-up again, and the server is told the binding anew.
    // Off: no notices; nothing is sent.
    void handleSwitchValueChanged();

    int numberOfRowsInSection(TableView*, int) override { return int(m_options.size()); }
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView*, const IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

private:
    QPointer<TableView> m_tableView;
    QStringList m_options;
    QPointer<Switch> m_pushSwitch;
};
