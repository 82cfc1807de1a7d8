#pragma once
#include <QString>

class WebView;

// What a web view tells its delegate (a QObject implementing this). Each
// callback is optional.
class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView* webView) { (void)webView; }
    virtual void webViewDidFinishLoad(WebView* webView) { (void)webView; }
    virtual void didFailLoadWithError(WebView* webView, const QString& error)
    {
        (void)webView;
        (void)error;
    }
};
