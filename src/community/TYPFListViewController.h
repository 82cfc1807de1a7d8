#pragma once
#include "NumberBadge.h"
#include "TYPagedListViewController.h"
#include "TYPortfolioEntity.h"

#include <QPointer>
#include <functional>

// The public strategy portfolios of the community, ten to a page, each row
// with its return as a ring. A row opens the portfolio's detail pager; the
// chat button opens customer service and carries the unread count.
class TYPFListViewController : public TYPagedListViewController
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    explicit TYPFListViewController(const QString& nibName = QStringLiteral("TYPFListViewController"),
                                    QObject* parent = nullptr);

    std::function<void()> revealBlock() const { return m_revealBlock; }
    void setRevealBlock(std::function<void()> block) { m_revealBlock = std::move(block); }
    NumberBadge* numberBadge() const { return m_numberBadge; }
    QList<TYPortfolioEntity> portfolios() const;

    void viewWillAppear(bool animated) override;

    void updateBadgeDisplay();
    void handleRightButtonTapped();
    Q_INVOKABLE void showRevealController();

    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

protected:
    QString operation() const override;
    QString requestP1(int pageNo) const override;
    int pageSize() const override { return kPageSize; }
    // The reply's "items" (plain JSON).
    Page pageOfReply(const QString& returnCode) const override;
    QString analyticsPageName() const override;
    void configSubViews() override;

private:
    void configNotificationListener();

    std::function<void()> m_revealBlock;
    QPointer<NumberBadge> m_numberBadge;
};
