/*
 * Runs a search session: it shows a results table under a search bar while the search is active
 * and puts the screen back afterwards. The bar's signals drive it, through setActive() for the
 * start and end and through textChanged() and scopeChanged() in between. placeResults() derives
 * the table's frame and visibility from the active flag, the bar's position and its text, so it
 * has to run after any of these change. A non-zero m_shift means the bar has been moved down and
 * restoreBar() has something to undo.
 */
#include "SearchDisplayController.h"

#include "Screen.h"
#include "SearchBar.h"
#include "SearchDisplayDelegate.h"
#include "TableView.h"
#include "Window.h"

SearchDisplayController::SearchDisplayController(SearchBar* searchBar, View* contentsView, QObject* parent)
    : QObject(parent)
    , m_bar(searchBar)
    , m_contents(contentsView)
{
    m_results = new TableView(QRectF());
    m_results->setHidden(true);
    if (m_contents)
        m_contents->addSubview(m_results);
    if (m_bar) {
        connect(m_bar, &SearchBar::editingBegan, this, [this] {
            // setActive() may itself give the bar the keyboard, which can send this signal again
            // during activation.
            if (!m_active)
                setActive(true, true);
        });
        connect(m_bar, &SearchBar::textEdited, this, &SearchDisplayController::textChanged);
        connect(m_bar, &SearchBar::scopeChanged, this, &SearchDisplayController::scopeChanged);
        connect(m_bar, &SearchBar::cancelClicked, this, [this] { setActive(false, true); });
    }
}

SearchDisplayController::~SearchDisplayController()
{
    // If the controller goes away during a search, the bar still returns to its place.
    restoreBar();
}

SearchDisplayDelegate* SearchDisplayController::displayDelegate() const
{
    return m_delegate ? dynamic_cast<SearchDisplayDelegate*>(m_delegate.data()) : nullptr;
}

void SearchDisplayController::setSearchResultsDataSource(QObject* dataSource)
{
    if (m_results)
        m_results->setDataSource(dataSource);
}

void SearchDisplayController::setSearchResultsDelegate(QObject* delegate)
{
    if (m_results)
        m_results->setDelegate(delegate);
}

void SearchDisplayController::placeResults()
{
    if (!m_results || !m_contents || !m_bar)
        return;
    // Measured in the contents' own coordinates, whose origin may be scrolled. With bounds of 320
    // by 460 at the origin and the bar ending at y = 44, the table starts at 44 and is 416 high.
    const QRectF bar = m_bar->convertRectToView(m_bar->bounds(), m_contents);
    const QRectF area = m_contents->bounds();
    const double top = bar.bottom() - area.top();
    m_results->setFrame(QRectF(area.left(), area.top() + top, area.width(), std::max(0.0, area.height() - top)));
    // With no text the table stays hidden, leaving the screen's own content visible during an
    // active search.
    m_results->setHidden(!m_active || m_bar->text().isEmpty());
    if (!m_results->isHidden())
        m_contents->bringSubviewToFront(m_results);
}

void SearchDisplayController::clearStatusBar()
{
    // A second shift would overwrite the saved distance and clipping, so a moved bar is left
    // alone. The position is compared in window coordinates, hence the need for a Window.
    if (!m_bar || m_shift != 0 || !qobject_cast<Window*>(m_bar->window()))
        return;
    const double top = m_bar->convertToWindow(m_bar->bounds().topLeft()).y();
    if (top >= Screen::kStatusBarHeight)
        return;
    // A bar at window y = 0 moves down 20; one at 20 or lower on the screen has already returned
    // above.
    m_shift = Screen::kStatusBarHeight - top;
    m_bar->setFrame(m_bar->frame().translated(0, m_shift));
    // Fills the gap above the moved bar with its colour. The strip lies at a negative y, outside
    // the bar's bounds, so clipping has to be turned off for it to show.
    m_strip = new View(QRectF(0, -m_shift, m_bar->frame().width(), m_shift));
    m_strip->setAutoresizingMask(View::FlexibleWidth);
    m_strip->setUserInteractionEnabled(false);
    m_strip->setBackgroundColor(m_bar->backgroundColor());
    m_barClipped = m_bar->clipsToBounds();
    m_bar->addSubview(m_strip);
    m_bar->setClipsToBounds(false);
    if (View* parent = m_bar->superview()) {
        // The results table comes and goes on top; the bar goes back under
        // the first of the screen's own views it was under.
        QList<View*> siblings = parent->subviews();
        siblings.removeAll(m_results.data());
        const qsizetype at = siblings.indexOf(m_bar);
        // Null when the bar was already topmost; restoreBar() then leaves the stacking order
        // alone.
        m_barWasBelow = at >= 0 && at + 1 < siblings.size() ? siblings[at + 1] : nullptr;
        parent->bringSubviewToFront(m_bar);
    }
}

void SearchDisplayController::restoreBar()
{
    if (m_strip) {
        m_strip->removeFromSuperview();
        m_strip->deleteLater();
    }
    if (m_bar && m_shift != 0) {
        // Moved back by the distance rather than to a saved frame, so a position change made
        // during the search is kept.
        m_bar->setFrame(m_bar->frame().translated(0, -m_shift));
        m_bar->setClipsToBounds(m_barClipped);
        View* parent = m_bar->superview();
        // The remembered neighbour may have gone or moved to another parent meanwhile, so it
        // serves as a marker only if it is still a sibling.
        if (parent && m_barWasBelow && m_barWasBelow->superview() == parent)
            parent->insertSubviewBelow(m_bar, m_barWasBelow);
    }
    m_shift = 0;
    m_barWasBelow = nullptr;
}

void SearchDisplayController::setActive(bool active, bool)
{
    if (active == m_active)
        return;
    // A delegate may delete the controller inside the will-begin or will-end call; the guard is
    // checked before any member is touched again.
    QPointer<SearchDisplayController> self(this);
    if (active) {
        if (SearchDisplayDelegate* d = displayDelegate())
            d->searchDisplayControllerWillBeginSearch(this);
        if (!self)
            return;
        // Set before the bar takes the keyboard, so the resulting editing signal does not start a
        // second activation.
        m_active = true;
        if (m_bar) {
            m_bar->setShowsCancelButton(true, true);
            clearStatusBar();
            if (!m_bar->isFirstResponder())
                m_bar->becomeFirstResponder();
        }
        placeResults();
        if (SearchDisplayDelegate* d = displayDelegate())
            d->searchDisplayControllerDidBeginSearch(this);
        return;
    }
    if (SearchDisplayDelegate* d = displayDelegate())
        d->searchDisplayControllerWillEndSearch(this);
    if (!self)
        return;
    // Cleared before the text is emptied, so a text change during closing is ignored by
    // textChanged().
    m_active = false;
    if (m_bar) {
        m_bar->resignFirstResponder();
        m_bar->setText(QString());
        m_bar->setShowsCancelButton(false, true);
    }
    // The bar goes back first, because placeResults() measures from its bottom edge.
    restoreBar();
    placeResults();
    if (SearchDisplayDelegate* d = displayDelegate())
        d->searchDisplayControllerDidEndSearch(this);
}

void SearchDisplayController::textChanged(const QString& text)
{
    if (!m_active)
        return;
    // Without a delegate each change reloads the table. A delegate can return false to keep the
    // current rows, for instance until its results have arrived, and reload later itself.
    bool reload = true;
    if (SearchDisplayDelegate* d = displayDelegate())
        reload = d->shouldReloadTableForSearchString(this, text);
    placeResults();
    if (reload && m_results)
        m_results->reloadData();
}

void SearchDisplayController::scopeChanged(int index)
{
    if (!m_active)
        return;
    bool reload = true;
    if (SearchDisplayDelegate* d = displayDelegate())
        reload = d->shouldReloadTableForSearchScope(this, index);
    // The table's frame and visibility are brought up to date before the reload, and also when the
    // delegate declines one.
    placeResults();
    if (reload && m_results)
        m_results->reloadData();
}
