/*
 * Each wait polls a total until it equals n exactly, then settles the screen; one that times out
 * fails the test and returns before settling, while the caller runs on.
 */
#include "PagedListDriver.h"

#include "FakeServer.h"
#include "LogCapture.h"
#include "ScreenTest.h"
#include "TableView.h"

#include <QtTest>

#include <algorithm>

PagedListDriver::PagedListDriver(ScreenTest& st, const FakeServer& server, const LogCapture& log)
    : m_st(st)
    , m_server(server)
    , m_log(log)
{
}

void PagedListDriver::waitForReplies(const QString& operation, int n)
{
    QTRY_COMPARE(m_log.count(QStringLiteral("REVEIVE RESPONSE FROM SERVICE[%1]").arg(operation)), n);
    m_st.settle();
}

void PagedListDriver::waitForRequests(const QString& operation, int n)
{
    QTRY_COMPARE(int(m_server.requestsFor(operation).size()), n);
    m_st.settle();
}

void PagedListDriver::scrollToBottom(TableView* table)
{
    table->layoutIfNeeded();
    // A list shorter than its frame stays at 0: 300 of content in 500 would otherwise scroll to
    // -200.
    const double bottom = std::max(0.0, table->contentSize().height() - table->frame().height());
    table->setContentOffset(QPointF(0, bottom));
    m_st.settle();
}
