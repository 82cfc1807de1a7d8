/*
 * Overrides the hooks of the subscriber list, which drives the page and calls them for the request
 * name, the rows, the header and the cells.
 */
#pragma once
#include "TYPFSubscriberListViewController.h"
#include "TYPositionEntity.h"

// The closed positions of a community portfolio, for its subscribers.
class TYPFHisPosViewController : public TYPFSubscriberListViewController
{
    Q_OBJECT
public:
    explicit TYPFHisPosViewController(const QString& nibName = QStringLiteral("TYPFHisPosViewController"),
                                      QObject* parent = nullptr);

    // Built from the list's current rows at each call; empty while there are none.
    QList<TYPositionEntity> positions() const;

    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

protected:
    QString operation() const override;
    QString analyticsPageName() const override;
    // Each row must hold a TYPositionEntity, because positions() and the cells read it back as
    // that type.
    QList<QVariant> rowsOfItems(const QJsonValue& items) const override;
    View* wrapSectionHeader() override;
};
