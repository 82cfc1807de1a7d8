/*
 * Lets an object follow a search bar by overriding just the calls it needs, since each has a
 * default body.
 */
#pragma once
#include <QString>

class SearchBar;

// Implemented next to QObject by whoever follows a search bar.
class SearchBarDelegate
{
public:
    virtual ~SearchBarDelegate() = default;
    // Returning false refuses the edit; the default lets it begin.
    virtual bool searchBarShouldBeginEditing(SearchBar*) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar*) {}
    virtual void searchBarTextDidEndEditing(SearchBar*) {}
    virtual void textDidChange(SearchBar*, const QString&) {}
    virtual void selectedScopeButtonIndexDidChange(SearchBar*, int) {}
    virtual void searchBarCancelButtonClicked(SearchBar*) {}
    virtual void searchBarSearchButtonClicked(SearchBar*) {}
};
