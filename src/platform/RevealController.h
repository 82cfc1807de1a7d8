#pragma once
#include "ViewController.h"

#include <QPointer>

class GestureRecognizer;
class View;

// The side-menu reveal container: the content controller fills the screen
// and slides right to reveal the side menu under it. Only the current
// content gets the container's appearance calls; a content switch gives the
// old content will/did-disappear and the new one will/did-appear, while
// showing or hiding the menu gives none. The content's view is built when
// the container shows it, the menu's when it is first revealed.
class RevealController : public ViewController
{
    Q_OBJECT
public:
    static constexpr double kMenuWidth = 260;

    explicit RevealController(const QString& nibName = QString(), QObject* parent = nullptr);

    ViewController* contentViewController() const { return m_content; }
    // The container owns its contents; setting the current one again does nothing.
    void setContentViewController(ViewController* content);
    ViewController* sideMenuController() const { return m_menu; }
    void setSideMenuController(ViewController* menu);

    bool isMenuShowing() const { return m_showing; }
    // Animated over duration clock seconds (0: at once).
    void showMenu(double duration);
    void hideMenu(double duration);

    // The action of a pan recogniser on a content view: the finger moves the
    // content aside; at the end it settles open or closed.
    void dragContentView(GestureRecognizer* recognizer);

    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;

    void loadView() override;

protected:
    QList<ViewController*> childViewControllersForAppearance() const override;
    void placeChildViewsForAppearance() override;

private:
    void placeContent(double x, double duration);
    // build: also when the menu's view does not exist yet.
    void installMenuView(bool build);
    void installContentView();

    QPointer<ViewController> m_content;
    QPointer<ViewController> m_menu;
    View* m_menuHolder = nullptr;
    View* m_contentHolder = nullptr;
    bool m_showing = false;
    double m_dragStartX = 0;
    quint64 m_moveGeneration = 0;
};
