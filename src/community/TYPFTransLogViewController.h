/*
 * Declares the subclass that fills in the trade-specific hooks of the paged subscriber list and
 * adds no state of its own.
 */
#pragma once
#include "TYPFSubscriberListViewController.h"
#include "TYTransactionEntity.h"

// The trade log of a community portfolio, for its subscribers.
class TYPFTransLogViewController : public TYPFSubscriberListViewController
{
    Q_OBJECT
public:
    explicit TYPFTransLogViewController(const QString& nibName = QStringLiteral("TYPFTransLogViewController"),
                                        QObject* parent = nullptr);

    // Builds a new list from the base's rows on each call, in their order, so keep the result when
    // looping.
    QList<TYTransactionEntity> trades() const;

    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

protected:
    QString operation() const override;
    QString analyticsPageName() const override;
    QList<QVariant> rowsOfItems(const QJsonValue& items) const override;
    View* wrapSectionHeader() override;
};
