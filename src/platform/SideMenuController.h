#pragma once
#include "ViewController.h"

#include <QPointer>
#include <QStringList>

class RevealController;
class View;

// The side menu of a reveal container: one section under the first header
// text, one row per content controller with its icon and title. Building it
// makes it the container's menu and shows the first controller as content;
// a tapped row shows its controller (the same instance every time, with its
// state) and closes the menu over 0.2 s.
class SideMenuController : public ViewController
{
    Q_OBJECT
public:
    static constexpr double kHeaderHeight = 24;
    static constexpr double kRowHeight = 43;
    static constexpr double kHideDuration = 0.2;

    // Rows follow controllers; a missing title or image leaves the row without it.
    SideMenuController(RevealController* container, const QStringList& headers,
                       const QList<ViewController*>& controllers, const QStringList& titles,
                       const QStringList& imageNames, QObject* parent = nullptr);

    RevealController* revealController() const { return m_container; }
    int numberOfRows() const { return int(m_controllers.size()); }
    ViewController* controllerAtRow(int row) const;
    int selectedRow() const { return m_selected; }
    // Shows the row's controller as content; the menu stays as it is.
    // scrollPosition is accepted for the caller's sake: every row is in view.
    void selectRowAtIndexPath(int section, int row, bool animated, int scrollPosition);
    // What a tap on the row does.
    void didSelectRowAtIndexPath(int section, int row);
    // The row's view (objectName "row<N>"), for hit tests and screenshots.
    View* rowView(int row);

    void loadView() override;

private:
    void highlight(int row);

    QPointer<RevealController> m_container;
    QStringList m_headers;
    QList<QPointer<ViewController>> m_controllers;
    QStringList m_titles;
    QStringList m_imageNames;
    QList<View*> m_rows;
    int m_selected = -1;
};
