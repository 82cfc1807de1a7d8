#pragma once
#include <QPointer>
#include <QStringList>

class QObject;
class RevealController;
class SideMenuController;

// Builds and keeps the side menu: the ten menu screens (the app supplies
// them, through TYScreenOpeners, and each is made when its row is first shown
// or asked for), each in a navigation controller of its own, behind one
// reveal container. The application delegate builds one at start-up; each
// account screen that signs a user in builds its own and presents it.
class TYSideMenuOwner
{
public:
    virtual ~TYSideMenuOwner();

    RevealController* revealController() const;
    SideMenuController* menuController() const;

    // A new container and menu, with row 0's screen made as content and the
    // others made when first shown or asked for. The reveal block and the
    // drag recognisers refer to this owner's container.
    void configRevealController();

    // The rows' titles and icons; their screens are the app's, in the same
    // order (TYScreenOpeners::MenuScreens).
    static QStringList menuTitles();
    static QStringList menuImageNames();
    static constexpr double kRevealDuration = 0.2;

protected:
    // The QObject that owns the container (the owner itself).
    virtual QObject* sideMenuOwnerObject() = 0;

private:
    QPointer<RevealController> m_revealController;
    QPointer<SideMenuController> m_menuController;
};
