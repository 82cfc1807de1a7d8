/*
 * Fetches a page with a GET, turns the bytes into text and shows it in a text browser, reporting
 * progress to a delegate. A load runs from loadRequest through startGet to finished, which goes
 * back to startGet for a redirect and otherwise ends in an error or a shown page. m_generation
 * ties these steps together: starting or stopping a load moves it on, so a reply or queued start
 * holding an older number is ignored.
 */
#include "WebView.h"

#include "Application.h"
#include "Log.h"
#include "Network.h"
#include "WebViewDelegate.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTextBrowser>

namespace {
// Page text never reaches local files or the network on its own: images and
// other resources it names are not loaded.
class PageBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// The address without its query, which may carry the sign-in token.
QString loggable(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

// Tries the charset in the content type, then what the HTML itself declares, then UTF-8. From
// 'text/html; charset="iso-8859-1"; x=1' the text after the 8 characters of "charset=" is cut at
// the semicolon and loses its quotes, leaving iso-8859-1. A name Qt does not know falls through to
// the next step.
QString decode(const QByteArray& body, const QString& contentType)
{
    const int at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        charset.remove(QLatin1Char('"'));
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
    if (decoder.isValid())
        return decoder.decode(body);
    return QString::fromUtf8(body);
}
} // namespace

WebView::WebView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
    , m_browser(new PageBrowser(this))
{
    // With both off, a click only emits anchorClicked and linkActivated decides what happens; the
    // browser does not navigate by itself.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);
    // Links and scrolling take Qt's own mouse events, not the touch router's.
    m_browser->setProperty("tessalyNativeMouse", true);
    m_browser->viewport()->setProperty("tessalyNativeMouse", true);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &WebView::linkActivated);
    layoutSubviews();
}

WebView::~WebView()
{
    stopLoading();
}

void WebView::layoutSubviews()
{
    m_browser->setGeometry(QRect(QPoint(0, 0), frame().size().toSize()));
}

void WebView::loadRequest(const QUrl& url)
{
    stopLoading();
    m_url = url;
    // stopLoading has already added one, so the first load of a new view runs as 2 and cannot
    // match the initial m_startedGeneration of 0.
    const quint64 generation = ++m_generation;
    m_redirects = 0;
    startGet(url, generation);
    // Heard on the loop, after the caller has finished setting up.
    QMetaObject::invokeMethod(
        this, [this, generation] { announceStart(generation); }, Qt::QueuedConnection);
}

void WebView::startGet(const QUrl& url, quint64 generation)
{
    QNetworkReply* reply = Network::get(QNetworkRequest(url));
    m_reply = reply;
    QPointer<WebView> self(this);
    connect(reply, &QNetworkReply::finished, this, [self, reply, generation] {
        if (self)
            self->finished(reply, generation);
        else
            reply->deleteLater();
    });
}

void WebView::announceStart(quint64 generation)
{
    // A fast failure (a refused connection) can finish before the queued
    // start is heard; the delegate still hears start first, once.
    if (generation != m_generation || m_startedGeneration == generation)
        return;
    m_startedGeneration = generation;
    if (auto* d = dynamic_cast<WebViewDelegate*>(m_delegate.data()))
        d->webViewDidStartLoad(this);
}

bool WebView::isLoading() const
{
    return !m_reply.isNull();
}

void WebView::reload()
{
    if (m_url.isValid())
        loadRequest(m_url);
}

void WebView::stopLoading()
{
    // Must come before abort(), which emits finished at once: finished() then sees an old number
    // and reports nothing. It also silences a start still waiting in the queue.
    ++m_generation;
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

void WebView::finished(QNetworkReply* reply, quint64 generation)
{
    reply->deleteLater();
    if (generation != m_generation)
        return;
    announceStart(generation);
    // The number also differs if the delegate called stopLoading. Going on would clear an m_reply
    // that may belong to the newer load.
    if (generation != m_generation) // the delegate started another load
        return;
    m_reply = nullptr;
    const QUrl next = Network::unfollowedRedirect(reply);
    // A redirect keeps its generation, so the delegate sees one load however many hops it takes.
    // Past the limit the reply is treated as the final one.
    if (next.isValid() && m_redirects < Network::kMaxRedirects) {
        ++m_redirects;
        startGet(next, generation);
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QString error;
    if (reply->error() != QNetworkReply::NoError) {
        // With a status the text reads like "HTTP 404 Not Found". Without one Qt's message is
        // used, with the full address swapped for the one without its query.
        if (status.isValid())
            error = QStringLiteral("HTTP %1 %2").arg(status.toInt()).arg(
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        else
            error = reply->errorString().replace(reply->url().toString(), loggable(reply->url()));
    }
    if (!error.isEmpty()) {
        tyLog(QStringLiteral("web view: %1 failed: %2").arg(loggable(m_url), error));
        if (auto* d = dynamic_cast<WebViewDelegate*>(m_delegate.data()))
            d->didFailLoadWithError(this, error);
        return;
    }
    const QByteArray body = reply->readAll();
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const QString text = decode(body, type);
    // Plain text keeps its angle brackets as characters; other types, and a missing one, are read
    // as HTML.
    if (type.startsWith(QLatin1String("text/plain"), Qt::CaseInsensitive))
        m_browser->setPlainText(text);
    else
        m_browser->setHtml(text);
    if (auto* d = dynamic_cast<WebViewDelegate*>(m_delegate.data()))
        d->webViewDidFinishLoad(this);
}

void WebView::linkActivated(const QUrl& link)
{
    const QUrl target = m_url.resolved(link);
    // "#part" scrolls within the page, while "other.html#part" has a path and is opened outside.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        m_browser->scrollToAnchor(link.fragment());
        return;
    }
    Application::sharedApplication()->openURL(target);
}
