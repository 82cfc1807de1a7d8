#pragma once

class TYPortfolioEntity;

// What a portfolio detail page asks of the screen that holds it: a page that
// reloads the portfolio itself hands the result back, and the holder shows it
// on every page. Implemented next to QObject by the detail pager; a page holds
// its holder weakly and calls it only while it lives.
class TYPFDetailPageHolder
{
public:
    virtual ~TYPFDetailPageHolder() = default;
    virtual void updateDisplay(const TYPortfolioEntity& portfolio) = 0;
};
