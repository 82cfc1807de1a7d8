#pragma once
#include "Button.h"
#include <QImage>
#include "Label.h"
#include "PullRefreshHeader.h"
#include "PullRefreshHeaderDelegate.h"
#include "ScrollView.h"
#include "ScrollViewDelegate.h"
#include "TYPositionEntity.h"
#include "TYSecurity.h"
#include "ViewController.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <optional>

// The figures of one holding, the first page of the position detail. A live
// holding's profit, rate and market value follow its record's price, which a
// pull-down refreshes from the single-quote feed; a closed holding shows what
// was stored when it was sold and fetches one quote for the latest price.
class TYPosSumryViewController : public ViewController, public ScrollViewDelegate, public PullRefreshHeaderDelegate
{
    Q_OBJECT
public:
    explicit TYPosSumryViewController(const QString& nibName = QStringLiteral("TYPosSumryViewController"),
                                      QObject* parent = nullptr);

    static const QString kShareText;
    static const QString kOfflineText;

    // Absent when the holding's record is gone (the figures read as zero).
    std::optional<TYPositionEntity> position() const { return m_position; }
    void setPosition(const std::optional<TYPositionEntity>& position) { m_position = position; }
    bool isCurrentPosition() const { return m_isCurrentPosition; }
    void setIsCurrentPosition(bool current) { m_isCurrentPosition = current; }
    std::optional<TYSecurity> security() const { return m_security; }
    QDateTime lastUpdateTime() const { return m_lastUpdateTime; }
    bool reloading() const { return m_reloading; }

    ScrollView* scrollView() const { return m_scrollView; }
    PullRefreshHeader* refreshHeaderView() const { return m_refreshHeaderView; }
    Label* palLabel() const { return m_palLabel; }
    Label* profitLabel() const { return m_profitLabel; }
    Label* amountLabel() const { return m_amountLabel; }
    Label* markectValueLabel() const { return m_markectValueLabel; }
    Label* positionLabel() const { return m_positionLabel; }
    Label* costLabel() const { return m_costLabel; }
    Label* markectPriceLabel() const { return m_markectPriceLabel; }
    Label* earnPointLabel() const { return m_earnPointLabel; }
    Label* cutPointLabel() const { return m_cutPointLabel; }
    Label* holdDaysLabel() const { return m_holdDaysLabel; }
    Label* startDateLabel() const { return m_startDateLabel; }
    Label* endDateLabel() const { return m_endDateLabel; }
    Button* shareButton() const { return m_shareButton; }
    // The caption beside a value label ("市值：" beside markectValueLabel).
    Label* captionFor(Label* value) const;

    void loadView() override;
    void viewDidLoad() override;

    void updateDisplay();
    void loadDataSource();
    void reloadTableViewDataSourceAll();
    void doneLoadingTableViewData();
    void refreshHeaderDidTriggerRefresh(PullRefreshHeader* header) override;
    bool refreshHeaderDataSourceIsLoading(PullRefreshHeader* header) override;
    QDateTime refreshHeaderDataSourceLastUpdated(PullRefreshHeader* header) override;
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate) override;

    void handleShareTapped();
    void showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase);
    void showSuccess();
    void showFail();
    void hideHud(View* view);
    // "网络连接已断开" for 2 seconds; every overlay of the view goes with it.
    void showHud();
    void hideHudForView(View* view);

private:
    void configSubViews();
    void configScrollView();
    void configPullRefresh();
    void configUpperArea();
    void configLowerPanel();
    void showBuildTimeValues();
    void showStoredTerms();
    double holdDays() const;
    Label* addLabel(View* parent, const QRectF& frame, const QFont& font, const QColor& colour, Qt::Alignment alignment,
                    bool fits);

    std::optional<TYPositionEntity> m_position;
    bool m_isCurrentPosition = false;
    std::optional<TYSecurity> m_security;
    QDateTime m_lastUpdateTime;
    bool m_reloading = false;

    QPointer<ScrollView> m_scrollView;
    QPointer<PullRefreshHeader> m_refreshHeaderView;
    QPointer<Label> m_palLabel, m_profitLabel, m_amountLabel, m_markectValueLabel, m_positionLabel;
    QPointer<Label> m_costLabel, m_markectPriceLabel, m_earnPointLabel, m_cutPointLabel;
    QPointer<Label> m_holdDaysLabel, m_startDateLabel, m_endDateLabel;
    QPointer<Label> m_marketValueCaption, m_positionCaption, m_endDateCaption;
    QHash<Label*, QPointer<Label>> m_captions;
    QPointer<Button> m_shareButton;
};
