/*
 * Shows a web page in a view built by hand, with a refresh button in the navigation bar. loadView
 * creates the web view, then viewDidLoad calls configSubViews, which sends the first request. From
 * there the delegate calls drive the spinner: it goes up when a load starts and comes down when
 * the load finishes or fails, a failure adding a short message.
 */
#include "TYVeltoViewController.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Endpoints.h"
#include "Images.h"
#include "LocalizedStrings.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYConfiguration.h"
#include "TYPFPageStyle.h"
#include "TessalyWidget.h"
#include "WebView.h"

namespace {
const QString kPageName = QStringLiteral("Velto界面");
const QString kLoginQuery = QStringLiteral("?action=login&token=");
} // namespace

TYVeltoViewController::TYVeltoViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    const Image plate = Images::named(QStringLiteral("bg_btn_nav.png"));
    m_refreshButton = new Button(QRectF(QPointF(0, 0), plate.size()));
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setTitle(QStringLiteral("刷新"), Control::Normal);
    m_refreshButton->setBackgroundImage(plate, Control::Normal);
    m_refreshButton->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    m_refreshButton->addTarget(this, [this] { handleRefreshTapped(); }, Control::TouchUpInside);
    navigationItem()->setRightBarButtonItem(new BarButtonItem(m_refreshButton));
    setTitle(LocalizedStrings::localizedString(QStringLiteral("title vt")));
}

QUrl TYVeltoViewController::pageUrl()
{
    // The site signs in by the token in the address; as a query value it is
    // percent-encoded, so that no character of it can end the value early.
    const QByteArray token = QUrl::toPercentEncoding(TYConfiguration::getToken());
    // The parts are joined in encoded form and parsed as such, so the percent signs are not
    // encoded a second time. A token "a+b&c" arrives here as "a%2Bb%26c". With StrictMode a
    // malformed address gives an invalid URL instead of a silently corrected one.
    return QUrl::fromEncoded(Endpoints::communityUrl().toUtf8() + kLoginQuery.toUtf8() + token, QUrl::StrictMode);
}

void TYVeltoViewController::loadView()
{
    const QRectF frame(0, 0, Screen::kWidth, Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight);
    auto* root = new View(frame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_webView = new WebView(root->bounds());
    m_webView->setObjectName(QStringLiteral("webView"));
    m_webView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_webView);
    setView(root);
}

void TYVeltoViewController::viewDidLoad()
{
    configSubViews();
}

void TYVeltoViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void TYVeltoViewController::viewWillDisappear(bool)
{
    // Has to use the same name as viewWillAppear, so that the start and the end of the page view
    // pair up.
    Analytics::endLogPageView(kPageName);
}

void TYVeltoViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    // Set before the request, so that the start of the very first load already reaches
    // webViewDidStartLoad.
    m_webView->setDelegate(this);
    m_webView->loadRequest(pageUrl());
}

void TYVeltoViewController::handleRefreshTapped()
{
    // The button exists from the constructor on, the web view only from loadView on; without a web
    // view a tap does nothing.
    if (m_webView)
        m_webView->reload();
}

void TYVeltoViewController::webViewDidStartLoad(WebView*)
{
    ProgressHUD::showHUDAddedTo(view(), true);
}

void TYVeltoViewController::webViewDidFinishLoad(WebView*)
{
    ProgressHUD::hideAllHUDsForView(view(), true);
}

void TYVeltoViewController::didFailLoadWithError(WebView*, const QString&)
{
    // A spinner left running would promise a page that is not coming.
    ProgressHUD::hideAllHUDsForView(view(), true);
    TYPFPageStyle::showText(view(), LocalizedStrings::localizedString(QStringLiteral("VT_PAGE_LOAD_FAILED")), 1.0);
}
