#pragma once
#include "View.h"

#include <QPointer>
#include <QUrl>

class QNetworkReply;
class QTextBrowser;

// A page fetched with a GET and shown as rich text; there is no browser
// engine (no scripts, no style sheets beyond Qt's rich text, no images).
// Links open outside the app. The delegate hears of every load's start, then
// of its finish or failure, on the main loop.
class WebView : public View
{
    Q_OBJECT
public:
    explicit WebView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~WebView() override;

    // A QObject implementing WebViewDelegate; anything else is never called.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }

    // A load still running is dropped without a callback.
    void loadRequest(const QUrl& url);
    void reload();
    void stopLoading();
    bool isLoading() const;
    QUrl url() const { return m_url; }
    QTextBrowser* textBrowser() const { return m_browser; }

    void layoutSubviews() override;

private:
    void startGet(const QUrl& url, quint64 generation);
    void announceStart(quint64 generation);
    void finished(QNetworkReply* reply, quint64 generation);
    void linkActivated(const QUrl& link);

    QPointer<QObject> m_delegate;
    QTextBrowser* m_browser;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    quint64 m_generation = 0;
    int m_redirects = 0;
    quint64 m_startedGeneration = 0;
};
