#pragma once
#include "TYPagedListViewController.h"

class ImageView;

// A paged list of a community portfolio that only subscribers may see: pages
// of 20 rows asked for by portfolio id, and, once the holder reports a
// non-subscriber, a mask over the list that takes its touches. Pulls of a
// non-subscriber ask nothing.
class TYPFSubscriberListViewController : public TYPagedListViewController
{
    Q_OBJECT
public:
    static constexpr int kMaskTag = 99999;
    static constexpr int kPageSize = 20;

    explicit TYPFSubscriberListViewController(const QString& nibName, QObject* parent = nullptr);

    qint64 pfId() const { return m_pfId; }
    void setPfId(qint64 pfId) { m_pfId = pfId; }
    bool isSubscriber() const { return m_isSubscriber; }
    // Masks the list for a non-subscriber; a subscriber's report takes a
    // shown mask away and asks for the first page again.
    void setIsSubscriber(bool isSubscriber);
    View* maskView() const { return m_maskView; }
    // The mask lies over the list and takes its touches.
    bool isMaskShown() const;
    View* sectionHeaderView() const { return m_sectionHeaderView; }

    void reloadTableViewDataSourceAll() override;
    void configMask();

    View* viewForHeaderInSection(TableView* tableView, int section) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;

protected:
    QString requestP1(int pageNo) const override;
    int pageSize() const override { return kPageSize; }
    // The rows of a reply's "items" (percent-escaped JSON).
    Page pageOfReply(const QString& returnCode) const override;
    virtual QList<QVariant> rowsOfItems(const QJsonValue& items) const = 0;
    // The column header over the rows.
    virtual View* wrapSectionHeader() = 0;
    void configSubViews() override;

private:
    qint64 m_pfId = 0;
    bool m_isSubscriber = false;
    QPointer<View> m_maskView;
    QPointer<View> m_sectionHeaderView;
};
