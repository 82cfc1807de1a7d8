#pragma once
#include "ScrollView.h"
#include "ViewController.h"

#include <QPointer>

class TYPortfolioEntity;

// A page of a community portfolio's pager: it fills the pager's area below
// the bars with one scrolling content view, knows its portfolio and its
// holder, and logs its visits under its own page name.
class TYPFPageViewController : public ViewController
{
    Q_OBJECT
public:
    // Visits are logged under analyticsPageName.
    TYPFPageViewController(const QString& nibName, const QString& analyticsPageName, QObject* parent = nullptr);

    // A TYPFDetailPageHolder QObject; not owned.
    QObject* baseController() const { return m_baseController; }
    void setBaseController(QObject* holder) { m_baseController = holder; }
    qint64 pfId() const { return m_pfId; }
    void setPfId(qint64 pfId) { m_pfId = pfId; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    virtual void configSubViews() = 0;

protected:
    // The content view over the whole page; a plain scroll view unless a
    // page needs another kind.
    virtual ScrollView* makeContentView(const QRectF& bounds);
    ScrollView* contentView() const { return m_contentView; }
    // A content view that scrolls over one screen below the bars.
    void configScrollView();
    // Every page of the holder shows the portfolio this page has reloaded.
    void showOnHolder(const TYPortfolioEntity& portfolio);

private:
    QString m_analyticsPageName;
    QPointer<QObject> m_baseController;
    qint64 m_pfId = 0;
    QPointer<ScrollView> m_contentView;
};
