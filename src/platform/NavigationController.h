#pragma once
#include "ViewController.h"

#include <QPointer>

class Animation;
class BarButtonItem;
class ImageView;
class NavigationBar;

// A stack of screens under a navigation bar. The screen on top fills the area
// below the bars (from y 64 in the window). Push and pop give the appearance
// calls in the platform's order; a transition still running when the next
// one starts is brought to its end first. Rotation follows the top screen.
// The top screen's view is built when the stack is first shown, not when
// the stack's own view is asked for. While a push or pop slides, the stack's
// view (bar and screens) takes no touch; calls from code still go through.
class NavigationController : public ViewController
{
    Q_OBJECT
public:
    explicit NavigationController(ViewController* root = nullptr, QObject* parent = nullptr);

    void pushViewController(ViewController* controller, bool animated);
    // The popped controller (deleted later), or null at the root.
    ViewController* popViewController(bool animated);
    QList<ViewController*> popToRootViewController(bool animated);
    void setViewControllers(const QList<ViewController*>& controllers, bool animated);
    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;
    // What the user sees: a controller presented over the top one, or the top one.
    ViewController* visibleViewController() const;
    NavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;

    void loadView() override;
    // Brings a running push or pop to its end at once.
    void finishTransition();

protected:
    QList<ViewController*> childViewControllersForAppearance() const override;
    void placeChildViewsForAppearance() override;

private:
    void adopt(ViewController* c);
    void install(ViewController* c);
    void updateBar();
    QRectF contentFrame() const;
    void transition(ViewController* from, ViewController* to, bool push, bool animated,
                    const QList<QPointer<ViewController>>& discarded);
    void backTapped();
    void holdTouches();
    void releaseTouches();

    QList<QPointer<ViewController>> m_stack;
    NavigationBar* m_bar = nullptr;
    ImageView* m_statusBackdrop = nullptr;
    View* m_container = nullptr;
    QPointer<BarButtonItem> m_backItem;
    QPointer<Animation> m_running;
    bool m_barHidden = false;
    // Slides under way; two can run at once when a slide brought to its end
    // for the next one lets its screen push from viewDidAppear.
    int m_slides = 0;
    bool m_touchesWereOn = true;
};
