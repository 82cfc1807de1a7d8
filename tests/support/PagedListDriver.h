#pragma once
#include <QString>

class FakeServer;
class LogCapture;
class ScreenTest;
class TableView;

// Drives a list that the fake server hands out in pages: waits for the
// page's requests and for its replies, and scrolls its table to the bottom,
// letting the screen settle after each.
class PagedListDriver
{
public:
    PagedListDriver(ScreenTest& st, const FakeServer& server, const LogCapture& log);

    // Until the gateway has handed n replies of the operation to the page.
    void waitForReplies(const QString& operation, int n);
    void waitForRequests(const QString& operation, int n);
    void scrollToBottom(TableView* table);

private:
    ScreenTest& m_st;
    const FakeServer& m_server;
    const LogCapture& m_log;
};
