#pragma once
#include "Control.h"

// A row of dots, one per page, the current one lit. A tap right of the
// current dot moves one page on, left of it one page back, and sends
// value-changed.
class PageControl : public Control
{
    Q_OBJECT
public:
    explicit PageControl(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSingle; }
    void setHidesForSinglePage(bool on) { m_hidesForSingle = on; update(); }
    // The size the dots of pageCount pages need.
    static QSizeF sizeForNumberOfPages(int pageCount);

    void endTracking(const Touch& touch) override;

protected:
    void draw(QPainter& painter) override;

private:
    int m_pages = 0;
    int m_current = 0;
    bool m_hidesForSingle = false;
};
