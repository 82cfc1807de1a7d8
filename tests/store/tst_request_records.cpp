/*
 * Checks the records that turn into request bodies: the order in which their properties are
 * declared, and the JSON keys and values they yield. The order test walks Qt's meta-objects, while
 * the body tests fill a record, have PrintObject or TYSyncService write it as JSON, and parse that
 * text back, so layout and spacing do not matter. Nothing is carried from one test to the next.
 */
#include "TestEnv.h"

#include "PrintObject.h"
#include "TYChatMessage.h"
#include "TYMessageSendEntity.h"
#include "TYPushEntity.h"
#include "TYRemoteMessage.h"
#include "TYSyncService.h"
#include "TYUserInfo.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Text that does not parse, or whose top level is no object, comes back as an empty object, so a
// broken body shows up as missing keys in the comparison that follows.
QJsonObject json(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Counting starts at propertyOffset(), which skips what the type inherits, and the meta-object
// keeps declaration order. Moving a Q_PROPERTY line in a record therefore changes this list.
QStringList declared(const QMetaObject& meta)
{
    QStringList names;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names.append(QString::fromLatin1(meta.property(i).name()));
    return names;
}
} // namespace

class TestRequestRecords : public QObject
{
    Q_OBJECT
private slots:
    void declaredInOrder_data();
    void declaredInOrder();
    void accountBodies_data();
    void accountBodies();
    void pushBodyAlwaysSaysIOS();
    void chatSendBody();
};

void TestRequestRecords::declaredInOrder_data()
{
    QTest::addColumn<const QMetaObject*>("meta");
    QTest::addColumn<QStringList>("properties");
    QTest::newRow("TYChatMessage") << &TYChatMessage::staticMetaObject
        << QStringList{"senderName", "content", "sendTimeString", "createTimeString", "modifiedTimeString", "receiverName", "displayString",
                       "isOwner", "msgId", "type", "userId", "targetId", "senderId", "readStatus", "isSending", "isReSending"};
    QTest::newRow("TYMessageSendEntity") << &TYMessageSendEntity::staticMetaObject
        << QStringList{"type", "senderId", "receiverId", "senderName", "content", "receiverName"};
    QTest::newRow("TYRemoteMessage") << &TYRemoteMessage::staticMetaObject
        << QStringList{"title", "body", "url", "msgDateString", "messageId", "readStatus"};
    QTest::newRow("TYUserInfo") << &TYUserInfo::staticMetaObject << QStringList{"userName", "pwd", "refSource", "code", "token", "newpwd"};
    QTest::newRow("TYPushEntity") << &TYPushEntity::staticMetaObject
        << QStringList{"pushAppId", "pushUserId", "pushChannelId", "pushDeviceToken", "pushTag", "pushDeviceType"};
}

void TestRequestRecords::declaredInOrder()
{
    QFETCH(const QMetaObject*, meta);
    QFETCH(QStringList, properties);
    QCOMPARE(declared(*meta), properties);
}

void TestRequestRecords::accountBodies_data()
{
    // Names the properties a row fills. The order inside a row is free, because the test sorts
    // both lists before comparing.
    QTest::addColumn<QStringList>("set");
    QTest::newRow("MobileLogin") << QStringList{"userName", "pwd"};
    QTest::newRow("SendCode") << QStringList{"userName"};
    QTest::newRow("MobileRegister") << QStringList{"userName", "pwd", "code", "refSource"};
    QTest::newRow("MobileForgetPassword") << QStringList{"userName", "newpwd", "code", "refSource"};
    QTest::newRow("MobileResetPassword") << QStringList{"newpwd", "pwd"};
}

void TestRequestRecords::accountBodies()
{
    QFETCH(QStringList, set);
    // A fresh record for the row, so that a property left unset here must be missing from the
    // body; a null one written out would add a key and fail the comparison.
    TYUserInfo info;
    const QMetaObject& meta = TYUserInfo::staticMetaObject;
    // The value holds both kinds of quote and the property's own name, such as v'"pwd. It survives
    // the round trip if the writer escapes it, and two swapped fields would be noticed.
    for (const QString& name : set)
        QVERIFY(meta.property(meta.indexOfProperty(name.toLatin1())).writeOnGadget(&info, QStringLiteral("v'\"%1").arg(name)));
    const QJsonObject body = json(QString::fromUtf8(PrintObject::getJSON(info, PrintObject::kPrettyPrinted)));
    QStringList keys = body.keys();
    QStringList expected = set;
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
    for (const QString& name : set)
        QCOMPARE(body.value(name).toString(), QStringLiteral("v'\"%1").arg(name));
}

void TestRequestRecords::pushBodyAlwaysSaysIOS()
{
    TYPushEntity push;
    push.setPushAppId(QStringLiteral("app"));
    push.setPushUserId(QStringLiteral("user"));
    push.setPushChannelId(QStringLiteral("channel"));
    push.setPushDeviceToken(QStringLiteral("0a1b2c"));
    // Set to empty, not left unset: the key must still be sent, which together with the other five
    // makes the body's size 6.
    push.setPushTag(QStringLiteral(""));
    // The setter's argument has no effect on what is read back or sent.
    push.setPushDeviceType(QStringLiteral("ANDROID"));
    QCOMPARE(push.pushDeviceType(), QStringLiteral("IOS"));
    const QJsonObject body = json(TYSyncService::convertEntity2JSON(push));
    QCOMPARE(body.value("pushDeviceType").toString(), QStringLiteral("IOS"));
    QVERIFY(body.contains("pushTag"));
    QCOMPARE(body.value("pushTag").toString(), QStringLiteral(""));
    QCOMPARE(body.value("pushDeviceToken").toString(), QStringLiteral("0a1b2c"));
    QCOMPARE(body.size(), 6);
    // Never set: still sent as "IOS".
    QCOMPARE(json(TYSyncService::convertEntity2JSON(TYPushEntity())).value("pushDeviceType").toString(), QStringLiteral("IOS"));
}

void TestRequestRecords::chatSendBody()
{
    TYMessageSendEntity send;
    send.setType(1);
    send.setSenderId(12);
    send.setReceiverId(3);
    send.setContent(QStringLiteral("您好"));
    const QJsonObject body = json(TYSyncService::convertEntity2JSON(send));
    // QJsonObject returns its keys sorted, hence the alphabetical list. senderName and
    // receiverName were not set, so they are absent.
    QCOMPARE(body.keys(), (QStringList{"content", "receiverId", "senderId", "type"}));
    QCOMPARE(body.value("type").toInt(), 1);
    QCOMPARE(body.value("senderId").toInt(), 12);
    QCOMPARE(body.value("receiverId").toInt(), 3);
    // Numbers are always sent, zero too.
    QCOMPARE(json(TYSyncService::convertEntity2JSON(TYMessageSendEntity())).keys(), (QStringList{"receiverId", "senderId", "type"}));
}

TESSALY_TEST_MAIN(TestRequestRecords)
#include "tst_request_records.moc"
