#pragma once
#include "View.h"

#include <QPointer>

class ActivityIndicator;
class ImageView;
class Label;
class ScrollView;
class PullRefreshHeaderDelegate;

// Lies above a scroll view's content at (0, -height). The screen hands it the
// scroll view's did-scroll and end-of-drag events; pulled past its threshold
// and let go it asks its delegate to refresh and holds the content open
// until told that loading finished.
class PullRefreshHeader : public View
{
    Q_OBJECT
public:
    enum State { Normal, Pulling, Loading };
    // How far the content must be pulled down to trigger.
    static constexpr double kThreshold = 65;
    // The top inset that keeps the header's spinner on screen while loading.
    static constexpr double kLoadingInset = 60;

    explicit PullRefreshHeader(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    // A PullRefreshHeaderDelegate QObject, or null.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }

    State state() const { return m_state; }
    void setState(State state);

    void scrollViewDidScroll(ScrollView* scrollView);
    void scrollViewDidEndDragging(ScrollView* scrollView);
    // Slides the content back and returns to the normal state.
    void dataSourceDidFinishLoading(ScrollView* scrollView);
    // Loading state, content held open and the delegate asked at once.
    void startRefresh(ScrollView* scrollView);
    void refreshLastUpdatedDate();

    QString statusText() const;
    QString lastUpdatedText() const;

    void layoutSubviews() override;

private:
    PullRefreshHeaderDelegate* headerDelegate() const;
    bool delegateIsLoading();
    void setTopInset(ScrollView* scrollView, double top);

    QPointer<QObject> m_delegate;
    State m_state = Normal;
    Label* m_status;
    Label* m_updated;
    ImageView* m_arrow;
    ActivityIndicator* m_spinner;
};
