#pragma once
#include <QString>

class SearchDisplayController;

// Implemented next to QObject by the screen that owns a search display.
class SearchDisplayDelegate
{
public:
    virtual ~SearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController*) {}
    virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController*) {}
    virtual void searchDisplayControllerWillEndSearch(SearchDisplayController*) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController*) {}
    // true: the results table reloads now.
    virtual bool shouldReloadTableForSearchString(SearchDisplayController*, const QString&) { return true; }
    virtual bool shouldReloadTableForSearchScope(SearchDisplayController*, int) { return true; }
};
