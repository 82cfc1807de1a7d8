/*
 * Checks how PushChannel answers bind requests through its delegate. The channel's setup, device
 * token and delegate are static and carry over from slot to slot, and Qt Test runs slots in the
 * order they are declared, so the slot that binds before any setup has to stay first. Answers
 * arrive from the event loop, which is why the tests wait for them with QTRY_COMPARE.
 */
#include "TestEnv.h"

#include "Bundle.h"
#include "Endpoints.h"
#include "PushChannel.h"
#include "PushChannelDelegate.h"

#include <QDir>
#include <QFile>

namespace {
// Both lists grow together, so the same position in methods and answers belongs to one answer.
class Recorder : public QObject, public PushChannelDelegate
{
public:
    void pushChannelDidFinishMethod(const QString& method, const QVariantMap& response) override
    {
        methods.append(method);
        answers.append(response);
    }
    QStringList methods;
    QList<QVariantMap> answers;
};
} // namespace

class TestPushChannel : public QObject
{
    Q_OBJECT
private slots:
    void bindBeforeSetUpReportsError()
    {
        Recorder r;
        PushChannel::setDelegate(&r);
        PushChannel::bindChannel();
        QTRY_COMPARE(r.answers.size(), 1);
        // A bind without setup is still answered; the failure arrives as an error_code in the
        // response.
        QCOMPARE(r.answers.first().value(QStringLiteral("error_code")).toInt(), PushChannel::kErrorNotSetUp);
    }

    void bindAnswersWithFiveKeys()
    {
        Recorder r;
        PushChannel::setupWithLaunchOptions({{QStringLiteral("k"), 1}});
        PushChannel::setDelegate(&r);
        PushChannel::registerDeviceToken(QByteArray::fromHex("00ff10a0"));
        PushChannel::bindChannel();
        QVERIFY(r.answers.isEmpty()); // answered on the loop, not from inside the call
        QTRY_COMPARE(r.answers.size(), 1);
        QCOMPARE(r.methods.first(), QStringLiteral("bind"));
        const QVariantMap a = r.answers.first();
        const QStringList keys{"app_id", "channel_id", "error_code", "request_id", "user_id"};
        // QVariantMap keeps its keys sorted, so the expected list is alphabetical, and comparing
        // whole lists also catches an extra key.
        QCOMPARE(a.keys(), keys);
        QCOMPARE(a.value(QStringLiteral("error_code")).toInt(), 0);
        for (const char* k : {"app_id", "user_id", "channel_id", "request_id"})
            QVERIFY2(!a.value(QLatin1String(k)).toString().isEmpty(), k);

        // The same device binds to the same ids; another device to other ones.
        PushChannel::bindChannel();
        // The token changes between two binds that are both still unanswered. Answer 1 must carry
        // the old device's ids and answer 2 the new one's, so what counts is the token at the time
        // of the call, not when the loop answers.
        PushChannel::registerDeviceToken(QByteArray::fromHex("11ff10a0"));
        PushChannel::bindChannel();
        QTRY_COMPARE(r.answers.size(), 3);
        QCOMPARE(r.answers[1].value("user_id"), a.value("user_id"));
        QCOMPARE(r.answers[1].value("channel_id"), a.value("channel_id"));
        QVERIFY(r.answers[1].value("request_id") != a.value("request_id"));
        QVERIFY(r.answers[2].value("user_id") != a.value("user_id"));
        QCOMPARE(r.answers[2].value("app_id"), a.value("app_id"));
    }

    void destroyedDelegateIsNotCalled()
    {
        auto* r = new Recorder;
        PushChannel::setDelegate(r);
        PushChannel::bindChannel();
        // Deleted with an answer still on its way; running the loop must neither crash nor leave
        // the old pointer readable through delegate().
        delete r;
        QCoreApplication::processEvents();
        QCOMPARE(PushChannel::delegate(), nullptr);
    }

    void keyComesFromConfiguration()
    {
        QDir().mkpath(TestEnv::homePath() + QStringLiteral("/bundle"));
        QFile f(TestEnv::homePath() + QStringLiteral("/bundle/endpoints.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"server\": \"http://127.0.0.1:1\"}");
        // Closed before the reload so that the content has reached the file.
        f.close();
        Bundle::setResourcePath(TestEnv::homePath() + QStringLiteral("/bundle"));
        // A new resource path takes effect for the endpoints only through a reload. The setup
        // below then finds just a server entry and leaves the channel not set up, even though
        // earlier slots had set it up.
        Endpoints::reload();
        Recorder r;
        PushChannel::setupWithLaunchOptions({});
        PushChannel::setDelegate(&r);
        PushChannel::bindChannel();
        QTRY_COMPARE(r.answers.size(), 1);
        QCOMPARE(r.answers.first().value(QStringLiteral("error_code")).toInt(), PushChannel::kErrorNotSetUp);
        QVERIFY(r.answers.first().value(QStringLiteral("user_id")).isNull());
        Bundle::setResourcePath(QString());
        Endpoints::reload();
    }
};

TESSALY_TEST_MAIN(TestPushChannel)
#include "tst_pushchannel.moc"
