#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

// The client of the push channel that binds this device and hands the
// application its ids. Here it is a local stand-in: it answers a bind itself
// with ids derived from the configured key ("pushApiKey") and the device
// token, on the main loop. One per process.
class PushChannel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kErrorNone = 0;
    static constexpr int kErrorNotSetUp = 1;    // no set-up, or no key configured
    static constexpr int kErrorNoDeviceToken = 2;

    static PushChannel* instance();

    // Reads the key from the configuration; the launch options are kept.
    static void setupWithLaunchOptions(const QVariantMap& launchOptions);
    // A QObject that implements PushChannelDelegate; anything else is never called.
    static void setDelegate(QObject* delegate);
    static QObject* delegate();
    static void registerDeviceToken(const QByteArray& token);
    // Answers with the method "bind" to the delegate, later on the main loop.
    static void bindChannel();
    static void handleNotification(const QVariantMap& payload);

    // What the stand-in has seen, for tests.
    static bool isSetUp();
    static QVariantMap launchOptions();
    static QByteArray deviceToken();
    static int handledNotifications();

private:
    explicit PushChannel(QObject* parent);
    QVariantMap bindAnswer();

    QPointer<QObject> m_delegate;
    bool m_setUp = false;
    QString m_apiKey;
    QVariantMap m_launchOptions;
    QByteArray m_token;
    int m_handled = 0;
    quint64 m_requests = 0;
};
