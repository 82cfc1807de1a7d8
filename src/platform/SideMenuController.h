#pragma once
#include "ViewController.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class RevealController;
class View;

// The side menu of a reveal container: one section under the first header
// text, one row per content controller with its icon and title. Building it
// makes it the container's menu and shows the first controller as content;
// a tapped row shows its controller (the same instance every time, with its
// state) and closes the menu over 0.2 s. The controllers are given, or made
// one row at a time when the row is first shown or asked for.
class SideMenuController : public ViewController
{
    Q_OBJECT
public:
    static constexpr double kHeaderHeight = 24;
    static constexpr double kRowHeight = 43;
    static constexpr double kHideDuration = 0.2;

    // Makes the row's controller (or null for a row without one).
    using RowMaker = std::function<ViewController*(int row)>;

    // Rows follow controllers; a missing title or image leaves the row without it.
    SideMenuController(RevealController* container, const QStringList& headers,
                       const QList<ViewController*>& controllers, const QStringList& titles,
                       const QStringList& imageNames, QObject* parent = nullptr);
    // One row per title, each controller made by the maker when first needed;
    // row 0's at once, as the first content.
    SideMenuController(RevealController* container, const QStringList& headers, RowMaker maker,
                       const QStringList& titles, const QStringList& imageNames, QObject* parent = nullptr);

    RevealController* revealController() const { return m_container; }
    int numberOfRows() const { return int(m_controllers.size()); }
    // The row's controller, made now if it was not yet.
    ViewController* controllerAtRow(int row);
    // Whether the row's controller has been given or made.
    bool isRowBuilt(int row) const;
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
    void attach(RevealController* container);
    void highlight(int row);

    QPointer<RevealController> m_container;
    QStringList m_headers;
    QList<QPointer<ViewController>> m_controllers;
    // Per row: given or made already (a made row is never made twice, even
    // when its controller has gone since).
    QList<bool> m_built;
    RowMaker m_maker;
    QStringList m_titles;
    QStringList m_imageNames;
    QList<View*> m_rows;
    int m_selected = -1;
};
