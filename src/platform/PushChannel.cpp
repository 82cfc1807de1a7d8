/*
 * Answers a push bind locally from state held in one process-wide object. Set-up stores the
 * configured key, registration stores the device token, and a bind turns the two into ids or an
 * error code. Set-up and token must be in place before the bind, because the answer is computed
 * during that call and only its delivery is queued.
 */
#include "PushChannel.h"

#include "Endpoints.h"
#include "Log.h"
#include "PushChannelDelegate.h"

#include <QCoreApplication>
#include <QCryptographicHash>

namespace {
// A decimal id of 18 digits at most, stable for the same inputs.
QString idFrom(const QByteArray& seed)
{
    const QByteArray h = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
    quint64 v = 0;
    // Packs the first eight hash bytes with the highest first, so 01 02 would give 258. The quint8
    // cast keeps bytes from 0x80 up from being sign-extended over the bits already gathered.
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | quint8(h.at(i));
    return QString::number(v % 1000000000000000000ULL);
}
} // namespace

PushChannel::PushChannel(QObject* parent)
    : QObject(parent)
{
}

PushChannel* PushChannel::instance()
{
    // The application owns the channel. The QPointer clears when the channel is destroyed, so the
    // next call builds a fresh one without the earlier key, token or delegate.
    static QPointer<PushChannel> channel;
    if (!channel)
        channel = new PushChannel(QCoreApplication::instance());
    return channel;
}

void PushChannel::setupWithLaunchOptions(const QVariantMap& launchOptions)
{
    PushChannel* c = instance();
    c->m_apiKey = Endpoints::value(QStringLiteral("pushApiKey"));
    c->m_setUp = true;
    c->m_launchOptions = launchOptions;
    // An empty key still leaves m_setUp true; bindAnswer() tests the key itself and reports
    // kErrorNotSetUp.
    if (c->m_apiKey.isEmpty())
        tyLog(QStringLiteral("push channel: no \"pushApiKey\" configured"));
}

void PushChannel::setDelegate(QObject* delegate)
{
    instance()->m_delegate = delegate;
}

QObject* PushChannel::delegate()
{
    return instance()->m_delegate;
}

void PushChannel::registerDeviceToken(const QByteArray& token)
{
    instance()->m_token = token;
}

void PushChannel::bindChannel()
{
    PushChannel* c = instance();
    // Taken now, so a later token does not change this answer. The delegate is looked up at
    // delivery instead, so one replaced or destroyed meanwhile is not called.
    const QVariantMap answer = c->bindAnswer();
    QMetaObject::invokeMethod(
        c,
        [c, answer] {
            auto* d = dynamic_cast<PushChannelDelegate*>(c->m_delegate.data());
            if (d)
                d->pushChannelDidFinishMethod(QStringLiteral("bind"), answer);
        },
        Qt::QueuedConnection);
}

QVariantMap PushChannel::bindAnswer()
{
    int error = kErrorNone;
    // The set-up error wins when the token is missing too.
    if (!m_setUp || m_apiKey.isEmpty())
        error = kErrorNotSetUp;
    else if (m_token.isEmpty())
        error = kErrorNoDeviceToken;
    const QByteArray key = m_apiKey.toUtf8();
    QVariantMap answer;
    // Depends on the key alone, so a missing token still yields an app_id while the other two ids
    // stay invalid variants. The differing prefixes give each id its own hash input.
    answer.insert(QStringLiteral("app_id"), error == kErrorNotSetUp ? QVariant() : QVariant(idFrom("app:" + key)));
    answer.insert(QStringLiteral("user_id"), error ? QVariant() : QVariant(idFrom("user:" + key + m_token)));
    answer.insert(QStringLiteral("channel_id"), error ? QVariant() : QVariant(idFrom("channel:" + key + m_token)));
    answer.insert(QStringLiteral("error_code"), error);
    answer.insert(QStringLiteral("request_id"), QString::number(++m_requests));
    return answer;
}

void PushChannel::handleNotification(const QVariantMap& payload)
{
    Q_UNUSED(payload);
    ++instance()->m_handled;
}

bool PushChannel::isSetUp() { return instance()->m_setUp; }
QVariantMap PushChannel::launchOptions() { return instance()->m_launchOptions; }
QByteArray PushChannel::deviceToken() { return instance()->m_token; }
int PushChannel::handledNotifications() { return instance()->m_handled; }
