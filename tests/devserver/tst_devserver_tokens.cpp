// Which sign-ins of an account hold: a second sign-in keeps the first (two
// phones of one person share one book), a password change keeps only the
// phone that made it, a recovery by code keeps only the sign-in it gives,
// and a restart keeps whatever held before it.
#include "DevDatabase.h"
#include "DevService.h"
#include "DevTime.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

namespace {
const QString kPhone = QStringLiteral("13900000001");
const QString kOtherPhone = QStringLiteral("13900000002");

QString p1(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
} // namespace

class TestDevServerTokens : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void passwordChangeAndRecoveryEndOtherSignIns();

private:
    void open();
    QString signIn(const QString& phone, const QString& password);
    // The reply's key to a request made with the token: "OK" when it holds.
    QString use(const QString& token);

    QTemporaryDir m_dir;
    std::unique_ptr<DevDatabase> m_db;
    std::unique_ptr<DevService> m_service;
    QHash<QString, QString> m_codes;
};

void TestDevServerTokens::open()
{
    m_service.reset();
    m_db = std::make_unique<DevDatabase>();
    QVERIFY(m_db->open(m_dir.filePath(QStringLiteral("state.sqlite"))));
    m_service = std::make_unique<DevService>(*m_db);
    m_service->accounts().setIterations(1000);
    m_service->setCodeSink([this](const QString& phone, const QString& code) { m_codes.insert(phone, code); });
}

void TestDevServerTokens::init()
{
    QVERIFY(m_dir.isValid());
    DevTime::setToday(QDate(2024, 6, 28));
    open();
    QVERIFY(m_service->accounts().createUser(kPhone, QStringLiteral("first-pass"), QString(), QString()));
    QVERIFY(m_service->accounts().createUser(kOtherPhone, QStringLiteral("other-pass"), QString(), QString()));
}

void TestDevServerTokens::cleanup()
{
    m_service.reset();
    m_db.reset();
    QFile::remove(m_dir.filePath(QStringLiteral("state.sqlite")));
}

QString TestDevServerTokens::signIn(const QString& phone, const QString& password)
{
    const DevService::Reply r = m_service->call(QStringLiteral("MobileLogin"),
                                                p1({{"userName", phone}, {"pwd", password}}), QStringLiteral("token"));
    if (!r.success)
        return QString();
    return QJsonDocument::fromJson(QUrl::fromPercentEncoding(r.returnCode.toUtf8()).toUtf8())
        .object()
        .value(QStringLiteral("tessalytoken"))
        .toString();
}

QString TestDevServerTokens::use(const QString& token)
{
    const DevService::Reply r = m_service->call(QStringLiteral("MobileRefreshUserRate"), p1({{"por_id", 1}}), token);
    return r.returnCode;
}

void TestDevServerTokens::passwordChangeAndRecoveryEndOtherSignIns()
{
    const QString first = signIn(kPhone, QStringLiteral("first-pass"));
    const QString second = signIn(kPhone, QStringLiteral("first-pass"));
    const QString other = signIn(kOtherPhone, QStringLiteral("other-pass"));
    QCOMPARE(first.size(), 64);
    QCOMPARE(second.size(), 64);
    QCOMPARE(other.size(), 64);
    // A second sign-in keeps the first.
    QCOMPARE(use(first), QStringLiteral("OK"));
    QCOMPARE(use(second), QStringLiteral("OK"));

    // A wrong current password changes nothing and ends nothing.
    QCOMPARE(m_service->call(QStringLiteral("MobileResetPassword"), p1({{"pwd", "not-it"}, {"newpwd", "second-pass"}}), first)
                 .returnCode,
             QStringLiteral("PASSWORD_ERROR"));
    QCOMPARE(use(second), QStringLiteral("OK"));

    // The phone that changes the password stays signed in; the other is out.
    QVERIFY(m_service->call(QStringLiteral("MobileResetPassword"), p1({{"pwd", "first-pass"}, {"newpwd", "second-pass"}}),
                            first)
                .success);
    QCOMPARE(use(first), QStringLiteral("OK"));
    QCOMPARE(use(second), QStringLiteral("INVALID_TOKEN"));
    QCOMPARE(use(other), QStringLiteral("OK"));
    const QString third = signIn(kPhone, QStringLiteral("second-pass"));
    QCOMPARE(use(third), QStringLiteral("OK"));

    // A recovery by code ends every sign-in but the one it gives.
    QVERIFY(m_service->call(QStringLiteral("SendCode"), p1({{"userName", kPhone}}), QStringLiteral("token")).success);
    QCOMPARE(m_codes.value(kPhone).size(), 6);
    const DevService::Reply recovered = m_service->call(
        QStringLiteral("MobileForgetPassword"),
        p1({{"userName", kPhone}, {"newpwd", "third-pass"}, {"code", m_codes.value(kPhone)}}), QStringLiteral("token"));
    QVERIFY(recovered.success);
    const QString fourth = QJsonDocument::fromJson(QUrl::fromPercentEncoding(recovered.returnCode.toUtf8()).toUtf8())
                               .object()
                               .value(QStringLiteral("tessalytoken"))
                               .toString();
    QCOMPARE(fourth.size(), 64);
    QCOMPARE(use(first), QStringLiteral("INVALID_TOKEN"));
    QCOMPARE(use(third), QStringLiteral("INVALID_TOKEN"));
    QCOMPARE(use(fourth), QStringLiteral("OK"));
    QCOMPARE(use(other), QStringLiteral("OK"));

    // A restart keeps the sign-ins that held.
    open();
    QCOMPARE(use(fourth), QStringLiteral("OK"));
    QCOMPARE(use(other), QStringLiteral("OK"));
    QCOMPARE(use(first), QStringLiteral("INVALID_TOKEN"));
}

TESSALY_TEST_MAIN(TestDevServerTokens)
#include "tst_devserver_tokens.moc"
