/*
 * Shows a web page under a navigation bar with a back button, and reports the time on screen to
 * analytics. loadView() creates the web view, and viewDidLoad() then attaches this object as its
 * delegate and starts the request. From there the delegate callbacks take over: a start puts up a
 * spinner, and a finish or a failure takes it down.
 */
#include "TYFaqViewController.h"

#include "Analytics.h"
#include "Endpoints.h"
#include "Log.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "TessalyWidget.h"

#include <QUrl>

namespace {
const QString kPageName = QStringLiteral("FAQ界面");
}

TYFaqViewController::TYFaqViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    setTitle(QStringLiteral("FAQ"));
}

void TYFaqViewController::loadView()
{
    ViewController::loadView();
    m_webView = new WebView(view()->bounds());
    m_webView->setObjectName(QStringLiteral("webView"));
    m_webView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    view()->addSubview(m_webView);
}

void TYFaqViewController::viewDidLoad()
{
    configSubViews();
}

void TYFaqViewController::configSubViews()
{
    // The delegate is set before the request goes out, so the start callback that shows the
    // spinner is not missed.
    m_webView->setDelegate(this);
    m_webView->loadRequest(QUrl(Endpoints::faqUrl()));
}

void TYFaqViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void TYFaqViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

void TYFaqViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void TYFaqViewController::webViewDidStartLoad(WebView*)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Indeterminate);
    hud->setDimBackground(true);
}

void TYFaqViewController::webViewDidFinishLoad(WebView*)
{
    // Hides every overlay at once, because each start callback adds one and a page can report more
    // than one start.
    ProgressHUD::hideAllHUDsForView(view(), true);
}

void TYFaqViewController::didFailLoadWithError(WebView*, const QString& error)
{
    tyLog(QStringLiteral("FAQ page failed to load: %1").arg(error));
    ProgressHUD::hideAllHUDsForView(view(), true);
}
