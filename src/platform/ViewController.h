#pragma once
#include "InterfaceOrientation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class NavigationController;
class NavigationItem;
class View;
class Window;

// One screen. Its view is built on first use (loadView, then viewDidLoad,
// once) and held through a QPointer: a view placed under another widget is
// owned by that widget too, and the controller deletes what is left of it.
//
// Appearance calls come in this order on every push, pop, present and
// dismiss: the leaving controller's viewWillDisappear, the arriving one's
// viewWillAppear, and once the transition is over the leaving one's
// viewDidDisappear, then the arriving one's viewDidAppear. A parent gets
// each call before its child controllers.
class ViewController : public QObject
{
    Q_OBJECT
public:
    enum TransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2 };

    explicit ViewController(const QString& nibName = QString(), QObject* parent = nullptr);
    ~ViewController() override;

    QString nibName() const { return m_nibName; }
    View* view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    void setView(View* view);
    QString title() const { return m_title; }
    // Also the navigation item's title.
    void setTitle(const QString& title);
    NavigationItem* navigationItem();

    // ---- containment
    // The nearest navigation controller among this controller and its parents.
    NavigationController* navigationController() const;
    ViewController* parentViewController() const { return m_parent; }
    QList<ViewController*> childViewControllers() const;
    void addChildViewController(ViewController* child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent);
    virtual void didMoveToParentViewController(ViewController* parent);

    // ---- modal screens: layers inside the one window
    void presentViewController(ViewController* controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller (or its container) presented, or this
    // controller when it is the presented one.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;
    int modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(int style) { m_transitionStyle = style; }

    // ---- rotation (portrait only unless a screen says otherwise)
    virtual bool shouldAutorotate() const;
    virtual int supportedInterfaceOrientations() const;
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    int interfaceOrientation() const;

    // ---- lifecycle hooks
    virtual void loadView();
    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);

    // ---- called by the platform: run the hook, then forward to the children
    void sendViewWillAppear(bool animated);
    void sendViewDidAppear(bool animated);
    void sendViewWillDisappear(bool animated);
    void sendViewDidDisappear(bool animated);
    // Between viewWillAppear and viewWillDisappear.
    bool isAppearingOrAppeared() const { return m_appearance == Appearing || m_appearance == Appeared; }
    // The controller at the top of this one's parent chain.
    ViewController* rootAncestor();
    Window* window() const;

protected:
    // The children that get this controller's appearance calls.
    virtual QList<ViewController*> childViewControllersForAppearance() const;
    // A container places (and so loads) the views of the children it is about
    // to show: a child's view is built when it is first shown, never because
    // the container's own view was asked for. Runs on every will-appear,
    // after the controller's own hook and before the children's.
    virtual void placeChildViewsForAppearance() {}
    // A view made ahead of the view that will hold it (a table's section
    // header waits for the table's first layout, which an unseen page never
    // has): this controller frees it if it still has no parent when the
    // controller goes. Returns the view.
    View* keepUntilPlaced(View* view);

private:
    friend class NavigationController;
    friend class Window;
    enum Appearance { Disappeared, Appearing, Appeared, Disappearing };

    QString m_nibName;
    QString m_title;
    QPointer<View> m_view;
    QPointer<NavigationItem> m_navigationItem;
    QPointer<ViewController> m_parent;
    QList<QPointer<ViewController>> m_children;
    QList<QPointer<View>> m_unplaced;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    bool m_ownedByPresenter = false;
    bool m_transitioning = false;
    int m_transitionStyle = CoverVertical;
    Appearance m_appearance = Disappeared;
};
