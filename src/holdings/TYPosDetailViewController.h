#pragma once
#include "Label.h"
#include "PageControl.h"
#include "ScrollView.h"
#include "ScrollViewDelegate.h"
#include "TYHttpServiceDelegate.h"
#include "TYPositionEntity.h"
#include "TYStockDetailPage.h"
#include "ViewController.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class BarButtonItem;
class TYHttpService;
class TYPosSumryViewController;
class TYPositionLogViewController;
class View;

// The screen of one holding: three pages swiped sideways, the holding's
// figures, its trades and the market page of its security. Every showing
// rereads the holding, so a trade posted from the form it opened shows when
// the user comes back, and so does a sync written into the book while it
// shows. A live holding offers "买卖" while the book has it live.
class TYPosDetailViewController : public ViewController,
                                  public ScrollViewDelegate,
                                  public TYStockDetailHost,
                                  public TYHttpServiceDelegate
{
    Q_OBJECT
public:
    explicit TYPosDetailViewController(const QString& nibName = QStringLiteral("TYPosDetailViewController"),
                                       QObject* parent = nullptr);

    // The "买卖" bar button of the holding screens: the navigation button's
    // background, the title, action on touch-up inside.
    static BarButtonItem* wrapTradeButton(QObject* receiver, std::function<void()> action);

    // An empty record once the reread found no live row with the holding's id.
    TYPositionEntity position() const { return m_position.value_or(TYPositionEntity()); }
    bool hasPosition() const { return m_position.has_value(); }
    void setPosition(const TYPositionEntity& position) { m_position = position; }
    bool isCurrentPosition() const { return m_isCurrentPosition; }
    void setIsCurrentPosition(bool current) { m_isCurrentPosition = current; }

    QStringList titleArray() const { return m_titleArray; }
    ScrollView* scrollView() const { return m_scrollView; }
    PageControl* pageControl() const { return m_pageControl; }
    Label* titleLabel() const { return m_titleLabel; }
    Label* subTitleLabel() const { return m_subTitleLabel; }
    TYPosSumryViewController* posSummaryVC() const;
    TYPositionLogViewController* positionLogVC() const;
    TYStockDetailPage* detailVC() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    Q_INVOKABLE void handleBackButtonTapped();
    void rightBarButtonItemTapped();
    void pageTurn();
    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;
    // The market page reports here when its first chart load has ended:
    // every overlay of the given view goes.
    void viewHideHud(View* view) override;
    View* hostView() override { return view(); }
    void updateNavTitleDisplay();
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

private:
    void configRightBarButton();
    void configNavTitle();
    void configScrollView();
    void configPages();
    void configPageControl();
    void showPage(int page);
    ViewController* makeSummary();
    void placePage(ViewController* page, int index);
    // The book has closed the holding (a sale of all of it) while the page
    // showed, or holds it live again.
    void setPageLive(bool live);
    // The holding as the book has it now, on the summary and market pages.
    void showTheBook();
    // While a trade the server booked is owed to the book, each showing
    // asks for it, as the positions home does.
    void syncWhileATradeIsOwed();

    std::optional<TYPositionEntity> m_position;
    // The holding's id, kept while the book holds no row of it.
    qint64 m_posId = 0;
    // Opened live, and closed since by what the book holds.
    bool m_closedByTheBook = false;
    bool m_isCurrentPosition = false;
    QStringList m_titleArray;
    QPointer<ScrollView> m_scrollView;
    QPointer<PageControl> m_pageControl;
    QPointer<Label> m_titleLabel;
    QPointer<Label> m_subTitleLabel;
    // Held as their base: the market page's header names this class.
    QPointer<ViewController> m_posSummaryVC;
    QPointer<ViewController> m_positionLogVC;
    QPointer<ViewController> m_detailVC;
    // The catch-up sync under way, so that showings meanwhile send no other.
    QPointer<TYHttpService> m_catchUp;
};
