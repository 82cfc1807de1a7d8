// The search of the home screen: suggestions for a name or code, and the
// add button that opens the buy form with the quantity from the slider.
#include "SummaryViewController.h"

#include "Button.h"
#include "Color.h"
#include "Images.h"
#include "NavigationController.h"
#include "SearchDisplayController.h"
#include "TYPositionAddViewController.h"
#include "TYSearchResultCell.h"
#include "TYStockQuoteService.h"
#include "TableView.h"
#include "TessalyWidget.h"

namespace {
// Runs the home screen's search from opening to the buy form. A change of text or scope goes
// through requestSuggestions, and the reply reaches setSearchResult; result rows and their add
// buttons then look up m_searchResult by row number. A tap on an add button lays the one shared
// slider over that row, and the chosen value comes back to sliderDidSelectValue, which closes the
// search and pushes the form. Beginning and ending a search must come in pairs, because the table
// is moved relative to where it stands.
constexpr int kSearchLineTag = 4103;
} // namespace

// Makes room for the search bar, takes the overlay away and restyles the bar's buttons and the
// results table. searchDisplayControllerWillEndSearch undoes the layout part.
void SummaryViewController::searchDisplayControllerWillBeginSearch(SearchDisplayController* controller)
{
    m_searchBar->setShowsScopeBar(true);
    m_searchBar->sizeToFit();
    if (m_mask)
        m_mask->removeFromSuperview();
    // The shift starts from the current frame, so the bar must have its final height by now. With
    // a bar of 88 a table at 0 moves to 88, and the end of the search brings it back to 0; a
    // second start without an end would leave it at 176.
    m_tableView->setFrame(m_tableView->frame().translated(0, m_searchBar->frame().height()));
    m_searchBar->setAlpha(1);
    m_searchBar->setShowsCancelButton(true, true);
    const Image normal = Images::named(QStringLiteral("bg_icon_add_list.png")).resizableImageWithCapInsets(EdgeInsets{1, 5, 1, 5});
    const Image pressed =
        Images::named(QStringLiteral("bg_icon_add_list_press.png")).resizableImageWithCapInsets(EdgeInsets{1, 5, 1, 5});
    // This touches all buttons that are direct children of the bar, without picking one out, so a
    // further button placed there would also get the cancel title. Buttons nested deeper keep
    // their look.
    for (Button* button : m_searchBar->findChildren<Button*>(QString(), Qt::FindDirectChildrenOnly)) {
        button->setTitle(QStringLiteral("取消"), Control::Normal);
        button->setBackgroundImage(normal, Control::Normal);
        button->setBackgroundImage(pressed, Control::Highlighted);
    }
    m_isSearchMode = true;
    if (TableView* results = controller ? controller->searchResultsTableView() : nullptr) {
        results->setBackgroundColor(Color::rgb(0, 0, 0));
        results->setSeparatorStyle(TableView::SeparatorStyleNone);
    }
}

void SummaryViewController::searchDisplayControllerWillEndSearch(SearchDisplayController*)
{
    // The scope bar is shown before measuring, just as at the start, so that the height taken off
    // the table below is the height that was added to it.
    m_searchBar->setShowsScopeBar(true);
    m_searchBar->sizeToFit();
    // Only while the overlay is still wanted: once tapped it would open the
    // search again and again.
    if (m_mask && TessalyWidget::hasMask() && TessalyWidget::shouldShowMask())
        view()->addSubview(m_mask);
    m_tableView->setFrame(m_tableView->frame().translated(0, -m_searchBar->frame().height()));
    m_searchBar->setAlpha(0);
    m_isSearchMode = false;
    if (m_sliderContainer)
        m_sliderContainer->removeFromSuperview();
    loadDataSource();
}

// Returning true lets the results table reload at once, while the suggestions come through a
// callback, so that reload may still draw the previous rows. Without a network nothing is asked
// for and the rows stay as they are.
bool SummaryViewController::shouldReloadTableForSearchString(SearchDisplayController*, const QString& text)
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        giveUpSearchKeyboard();
        showHud();
        return false;
    }
    requestSuggestions(text, m_searchBar->selectedScopeButtonIndex());
    return true;
}

bool SummaryViewController::shouldReloadTableForSearchScope(SearchDisplayController*, int scope)
{
    // Set ahead of the network check, so the hint fits the selected scope even when no request can
    // go out. Scope 1 is the funds; other values get the hint with stock code prefixes.
    m_searchBar->setPlaceholder(scope == 1 ? QStringLiteral("请输入基金代码/名称") : QStringLiteral("600 / 601 / 000"));
    if (!TessalyWidget::isNetworkStatusNormal()) {
        giveUpSearchKeyboard();
        showHud();
        return false;
    }
    // The scope is taken from the argument and the text from the bar, the reverse of the handler
    // for a changed text.
    requestSuggestions(m_searchBar->text(), scope);
    return true;
}

void SummaryViewController::giveUpSearchKeyboard()
{
    if (m_searchBar->isFirstResponder())
        m_searchBar->resignFirstResponder();
}

void SummaryViewController::requestSuggestions(const QString& text, int scope)
{
    // The store hands over only the reply to the newest request, so a slow
    // reply to an earlier text never replaces newer results.
    QPointer<SummaryViewController> self(this);
    // The reply may come after this screen is gone, so the callback goes through the guarded
    // pointer instead of using this directly.
    TYStockQuoteService::requestSuggestionsForText(text, scope, this, [self](const QList<QVariantMap>& suggestions) {
        if (self)
            self->setSearchResult(suggestions);
    });
}

// Works on new and reused cells alike: the line is added once, while colours, button and texts are
// set again on every call.
void SummaryViewController::configSearchCell(TYSearchResultCell* cell, TableView*, const IndexPath& indexPath)
{
    cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    if (!cell->viewWithTag(kSearchLineTag)) {
        auto* line = new View(QRectF(0, cell->frame().height() - 1, cell->frame().width(), 1));
        line->setBackgroundColor(Color::rgb(33, 32, 33));
        line->setAutoresizingMask(View::FlexibleWidth);
        line->setTag(kSearchLineTag);
        cell->addSubview(line);
    }
    cell->textLabel()->setTextColor(Color::lightText());
    cell->setAccessoryType(TableViewCell::AccessoryNone);
    // Each configuration brings a new button; the one it replaces goes.
    View* old = cell->accessoryView();
    Button* add = wrapAddPositionButton();
    // The row number travels in the tag, and addButtonTapped reads it back to find the stock.
    add->setTag(indexPath.row);
    cell->setAccessoryView(add);
    // The old view was fetched before setAccessoryView, since afterwards accessoryView would give
    // the new button. deleteLater waits for the event loop, so a button whose tap is still being
    // handled is not destroyed in the middle of it.
    if (old)
        old->deleteLater();
    // value() gives an empty map for a row outside the list, which leaves both labels empty
    // instead of reading past the end.
    const QVariantMap stock = m_searchResult.value(indexPath.row);
    cell->stockSymbolLabel()->setText(TessalyWidget::shortSymbol(stock.value(QStringLiteral("symbol")).toString()));
    cell->stockNameLabel()->setText(stock.value(QStringLiteral("name")).toString());
}

Button* SummaryViewController::wrapAddPositionButton()
{
    const Image icon = Images::named(QStringLiteral("icon_add_list.png"));
    auto* button = new Button(QRectF(QPointF(0, 0), icon.size()));
    button->setBackgroundImage(Images::named(QStringLiteral("bg_icon_add_list.png")), Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_icon_add_list_press.png")), Control::Highlighted);
    button->setImage(icon, Control::Normal);
    // The handler needs the button itself, for its row tag and as the slider's trigger. A guarded
    // pointer is captured because configSearchCell replaces these buttons.
    QPointer<Button> self(button);
    button->addTarget(this, [this, self] {
        if (self)
            addButtonTapped(self);
    }, Control::TouchUpInside);
    return button;
}

void SummaryViewController::addButtonTapped(Button* button)
{
    TableView* results = m_searchDisplay ? m_searchDisplay->searchResultsTableView() : nullptr;
    if (!button || !results || !m_sliderContainer)
        return;
    // The slider leaves its former row before the new one is checked, so a tap that leads nowhere
    // does not leave it beside another stock.
    m_sliderContainer->removeFromSuperview();
    giveUpSearchKeyboard();
    // The tag dates from when the cell was configured. The results may have been replaced by a
    // shorter list since, hence the range check.
    const int row = button->tag();
    if (row < 0 || row >= m_searchResult.size())
        return;
    const IndexPath ip = IndexPath::indexPathForRow(row, 0);
    // The row as it lies in the screen's view, wherever the results are scrolled.
    const QRectF cell = results->convertRectToView(results->rectForRowAtIndexPath(ip), view());
    // Example: a row at 400 with height 44 and a slider of height 100 would reach 500. If the
    // results end at 480, y becomes 400 - 100 + 44 = 344, and slider and row both end at 444.
    QRectF frame = m_sliderContainer->frame();
    double y = cell.top();
    // Near the bottom the slider rises so that its bottom meets the row's.
    if (!results->frame().contains(QPointF(0, y + frame.height())))
        y = y - frame.height() + cell.height();
    frame.moveTop(y);
    m_sliderContainer->setFrame(frame);
    m_slider->setTrigger(button);
    m_slider->setStock(m_searchResult[row]);
    view()->addSubview(m_sliderContainer);
}

void SummaryViewController::sliderDidSelectValue(int amount, Button*, const QVariantMap& stock)
{
    if (m_sliderContainer)
        m_sliderContainer->removeFromSuperview();
    // Read before the search is closed, so the form gets the scope the stock was found under,
    // whatever closing does to the bar.
    const int scope = m_searchBar->selectedScopeButtonIndex();
    if (m_searchDisplay)
        m_searchDisplay->setActive(false, true);
    // The form is created without a parent. It is handed to the navigation stack, or deleted here
    // when there is none.
    auto* add = new TYPositionAddViewController(QStringLiteral("TYPositionAddViewController"));
    add->setStock(stock);
    add->setQuantity(amount);
    add->setFather(this);
    add->setSecurityType(scope);
    if (NavigationController* nav = navigationController())
        nav->pushViewController(add, true);
    else
        delete add;
}
