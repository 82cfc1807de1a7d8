#pragma once
#include <QObject>
#include <QPointer>

class SearchBar;
class SearchDisplayDelegate;
class TableView;
class View;

// Runs a search over a screen: it begins when the search bar takes the
// keyboard, shows its own results table under the bar while text is typed,
// and ends with the cancel button or setActive(false). The results table
// usually shares the screen's data source, which tells it apart by pointer.
// While active, a bar that would lie under the status bar moves down to
// start just below it, its background carried up under the clock, and lies
// over the screen's other views until the search ends.
class SearchDisplayController : public QObject
{
    Q_OBJECT
public:
    SearchDisplayController(SearchBar* searchBar, View* contentsView, QObject* parent = nullptr);
    // Gone while active, it leaves the bar where it found it.
    ~SearchDisplayController() override;

    SearchBar* searchBar() const { return m_bar; }
    TableView* searchResultsTableView() const { return m_results; }
    // QObjects implementing the protocols.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    void setSearchResultsDataSource(QObject* dataSource);
    void setSearchResultsDelegate(QObject* delegate);

    bool isActive() const { return m_active; }
    void setActive(bool active, bool animated = false);

private:
    SearchDisplayDelegate* displayDelegate() const;
    void textChanged(const QString& text);
    void scopeChanged(int index);
    void placeResults();
    void clearStatusBar();
    void restoreBar();

    QPointer<SearchBar> m_bar;
    QPointer<View> m_contents;
    QPointer<TableView> m_results;
    QPointer<QObject> m_delegate;
    QPointer<View> m_strip;
    QPointer<View> m_barWasBelow;
    double m_shift = 0;
    bool m_barClipped = true;
    bool m_active = false;
};
