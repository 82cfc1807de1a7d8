#pragma once
#include "Button.h"
#include "TYSideMenuScreen.h"
#include "WebView.h"
#include "WebViewDelegate.h"

#include <QPointer>
#include <QUrl>

// The community's web site, signed in with the user's token. Built like the
// side-menu screens so that a menu row can hold it.
class TYVeltoViewController : public TYSideMenuScreen, public WebViewDelegate
{
    Q_OBJECT
public:
    explicit TYVeltoViewController(const QString& nibName = QStringLiteral("TYVeltoViewController"),
                                   QObject* parent = nullptr);

    WebView* webView() const { return m_webView; }
    Button* refreshButton() const { return m_refreshButton; }
    // The site's sign-in page with the stored token as a query value.
    static QUrl pageUrl();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Loads the page.
    void configSubViews();
    void handleRefreshTapped();

    void webViewDidStartLoad(WebView* webView) override;
    void webViewDidFinishLoad(WebView* webView) override;
    void didFailLoadWithError(WebView* webView, const QString& error) override;

private:
    QPointer<WebView> m_webView;
    QPointer<Button> m_refreshButton;
};
