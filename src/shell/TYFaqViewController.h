#pragma once
#include "ViewController.h"
#include "WebView.h"
#include "WebViewDelegate.h"

#include <QPointer>

// The maker's FAQ page in a web view, with a spinner while it loads.
class TYFaqViewController : public ViewController, public WebViewDelegate
{
    Q_OBJECT
public:
    explicit TYFaqViewController(const QString& nibName = QStringLiteral("TYFaqViewController"), QObject* parent = nullptr);

    WebView* webView() const { return m_webView; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void configSubViews();
    Q_INVOKABLE void handleBackButtonTapped();

    void webViewDidStartLoad(WebView* webView) override;
    void webViewDidFinishLoad(WebView* webView) override;
    // A page that cannot be had ends its spinner as a loaded one does.
    void didFailLoadWithError(WebView* webView, const QString& error) override;

private:
    QPointer<WebView> m_webView;
};
