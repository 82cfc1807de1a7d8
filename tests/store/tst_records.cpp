/*
 * Checks the entity records as value holders and as JSON, and then the stored settings. Records
 * are filled through their setters, encoded by TYSyncService::convertEntity2JSON or PrintObject,
 * and parsed back, so the tests see which members travel and in what form. The property tables are
 * pinned by count and name as well, because a property added or removed changes what is encoded.
 * The settings tests share one store: configurationRoundTrips() needs a store without a user id or
 * token when it starts.
 */
#include "TestEnv.h"

#include "PrintObject.h"
#include "TYConfiguration.h"
#include "TYPFMonthRateEntity.h"
#include "TYPFWeekRateEntity.h"
#include "TYPFYearRateEntity.h"
#include "TYPortfolioAnalysisEntity.h"
#include "TYPositionEntity.h"
#include "TYSyncService.h"
#include "TYSyncTransEntity.h"
#include "TYTransactionEntity.h"
#include "UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A record that holds other records, as request bodies with item lists do.
class TestBasket
{
    // A gadget has a property table without being a QObject, so it stays copyable and can travel
    // inside a QVariant.
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QVariantList items MEMBER items)
    Q_PROPERTY(TYTransactionEntity first READ getFirst)
public:
    // This member is exposed through a getter while label and items are exposed directly, so the
    // encoder meets both kinds of property.
    TYTransactionEntity getFirst() const { return first; }
    QString label;
    QVariantList items;
    TYTransactionEntity first;
};

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void newRecordsAreEmpty();
    void maxPrice_data();
    void maxPrice();
    void rateDisplayNames();
    void tradeWithoutRemarks();
    void syncRecordMembers();
    void positionEncodesComputedMaxPrice();
    void nestedRecords();
    void prettyPrintedUtf8();
    void configurationRoundTrips();
    void userDefaultsFile();
};

// Parses encoder output for inspection. Bad JSON gives a warning and an empty object, not a
// failure, so a test that checks for absent members also needs a check that some member is
// present.
static QJsonObject json(const QString& text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError)
        qWarning() << "bad json" << err.errorString() << text;
    return doc.object();
}

void TestRecords::newRecordsAreEmpty()
{
    TYPositionEntity p;
    QCOMPARE(p.pos_id(), 0);
    QCOMPARE(p.price(), 0.0);
    // Null is asked for, not just empty: a text that was never set is left out of the JSON, as
    // tradeWithoutRemarks() shows.
    QVERIFY(p.symbol().isNull());
    QCOMPARE(p.isDeleted(), false);
    TYTransactionEntity t;
    QVERIFY(t.remarks().isNull());
    QCOMPARE(t.dealcost(), 0.0);
    TYSyncTransEntity s;
    QCOMPARE(s.syncStatus(), 0u);
    // Properties in their declared order: the first and last of a holding.
    const QMetaObject& m = TYPositionEntity::staticMetaObject;
    // propertyCount() includes inherited properties and propertyOffset() is the index of the first
    // own one, so the difference counts the class's own properties.
    QCOMPARE(m.propertyCount() - m.propertyOffset(), 26);
    QCOMPARE(QString::fromLatin1(m.property(m.propertyOffset()).name()), QStringLiteral("pos_id"));
    QCOMPARE(QString::fromLatin1(m.property(m.propertyCount() - 1).name()), QStringLiteral("maxPrice"));
    QCOMPARE(TYTransactionEntity::staticMetaObject.propertyCount() - TYTransactionEntity::staticMetaObject.propertyOffset(), 20);
    QCOMPARE(TYPortfolioAnalysisEntity::staticMetaObject.propertyCount(), 23);
}

void TestRecords::maxPrice_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("cut");
    QTest::addColumn<double>("earn");
    // The column is float like the getter's result, so QCOMPARE works on two floats and allows for
    // rounding.
    QTest::addColumn<float>("expected");
    // Each of the three inputs is the largest once. Here 10.5, 9.45 and 12.6 give 12.6, the earn
    // point.
    QTest::newRow("target is highest") << 10.5 << 9.45 << 12.6 << 12.6f;
    QTest::newRow("price is highest") << 13.0 << 9.45 << 12.6 << 13.0f;
    QTest::newRow("stop-loss is highest") << 1.0 << 5.0 << 2.0 << 5.0f;
    QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << 0.0f;
}

void TestRecords::maxPrice()
{
    QFETCH(double, price);
    QFETCH(double, cut);
    QFETCH(double, earn);
    QFETCH(float, expected);
    TYPositionEntity p;
    p.setPrice(price);
    p.setCutpoint(cut);
    p.setEarnpoint(earn);
    QCOMPARE(p.maxPrice(), expected);
    // The setter must have no effect on what the getter returns, since the value is computed from
    // the three prices. 99 is above every input in the table, so a stored value would show.
    p.setMaxPrice(99);
    QCOMPARE(p.maxPrice(), expected);
}

void TestRecords::rateDisplayNames()
{
    TYPFWeekRateEntity w;
    QVERIFY(w.displayName().isNull());
    // Setting the date also derives the display name as month and day: 7 March 2014 becomes
    // "03-07".
    w.setWeekDate(QDate(2014, 3, 7));
    QCOMPARE(w.displayName(), QStringLiteral("03-07"));
    w.setDisplayName(QStringLiteral("changed"));
    w.setWeekDate(QDate(2014, 3, 7)); // the same date again changes nothing
    QCOMPARE(w.displayName(), QStringLiteral("changed"));
    // An invalid date counts as a change and takes the name back to null.
    w.setWeekDate(QDate());
    QVERIFY(w.displayName().isNull());

    TYPFMonthRateEntity m;
    m.setYearMonth(QStringLiteral("2013-11"));
    QCOMPARE(m.displayName(), QStringLiteral("2013-11"));

    TYPFYearRateEntity y;
    y.setYear(2013);
    QCOMPARE(y.displayName(), QStringLiteral("2013"));
}

// Shows which members of a trade are left out. Remarks is missing because it was never set, but
// userId is missing although it holds 77, so that omission does not depend on the value.
void TestRecords::tradeWithoutRemarks()
{
    TYTransactionEntity t;
    t.setSymbol(QStringLiteral("sh600030"));
    t.setType(QStringLiteral("BUY"));
    t.setAmount(100);
    t.setPrice(12.5);
    t.setIsDeleted(false);
    t.setUserId(77);
    const QString text = TYSyncService::convertEntity2JSON(t);
    const QJsonObject o = json(text);
    QVERIFY(!o.contains(QStringLiteral("remarks")));
    QVERIFY(!o.contains(QStringLiteral("userId")));
    // A number has no null state, so an unset dealcost is still sent, as 0.
    QVERIFY(o.contains(QStringLiteral("dealcost")));
    QCOMPARE(o.value(QStringLiteral("dealcost")).toDouble(), 0.0);
    // A BOOL travels as the number 0 or 1, never true/false.
    QVERIFY(o.value(QStringLiteral("isDeleted")).isDouble());
    // toInt() would also give 0 for a JSON false or a missing member, so the isDouble() check
    // before it is what proves the type.
    QCOMPARE(o.value(QStringLiteral("isDeleted")).toInt(), 0);
    // The raw text is checked too, which pins the space that the indented layout puts after the
    // colon.
    QVERIFY(text.contains(QStringLiteral("\"isDeleted\": 0")));
    QCOMPARE(o.value(QStringLiteral("amount")).toInt(), 100);
    QCOMPARE(o.value(QStringLiteral("symbol")).toString(), QStringLiteral("sh600030"));
    t.setIsDeleted(true);
    QCOMPARE(json(TYSyncService::convertEntity2JSON(t)).value(QStringLiteral("isDeleted")).toInt(), 1);
}

void TestRecords::syncRecordMembers()
{
    TYSyncTransEntity s;
    s.setClientTransId(5);
    s.setDeviceUnique(QStringLiteral("Simulator"));
    s.setClientFromDate(QStringLiteral("1980-01-01 00:00:00"));
    s.setUserId(9);
    QJsonObject o = json(TYSyncService::convertEntity2JSON(s));
    // keys() comes back sorted by name, so this list must be alphabetical, not in declared order.
    // The userId of 9 is absent, and syncStatus is present without having been set.
    QCOMPARE(o.keys(), (QStringList {QStringLiteral("clientFromDate"), QStringLiteral("clientTransId"),
                                     QStringLiteral("deviceUnique"), QStringLiteral("syncStatus")}));
    QCOMPARE(o.value(QStringLiteral("syncStatus")).toInt(), 0);
    // Setting a text back to null removes its member, which takes the object from four members to
    // three.
    s.setDeviceUnique(QString());
    o = json(TYSyncService::convertEntity2JSON(s));
    QCOMPARE(o.size(), 3);
}

void TestRecords::positionEncodesComputedMaxPrice()
{
    TYPositionEntity p;
    p.setPrice(10.5);
    p.setCutpoint(9.45);
    p.setEarnpoint(12.6);
    // The texts need values here because a null one would be left out and the count below would
    // fall short of the full property count.
    p.setSymbol(QStringLiteral("sh600030"));
    p.setName(QStringLiteral("中信证券"));
    p.setSecurity_type(QStringLiteral("STOCK"));
    p.setStatus(QStringLiteral("LIVE"));
    p.setStart_time(QStringLiteral("2013-01-01"));
    p.setEnd_time(QStringLiteral("2013-02-01"));
    p.setCreatedTime(QStringLiteral("1"));
    p.setModifiedTime(QStringLiteral("2"));
    const QVariantMap data = PrintObject::getObjectData(p);
    QCOMPARE(data.size(), 26);
    // The value was computed as a float. Widened to double, 12.6f is about 12.6000004, so an exact
    // comparison with 12.6 would fail while the tolerance of 1e-5 holds.
    QVERIFY(qAbs(data.value(QStringLiteral("maxPrice")).toDouble() - 12.6) < 1e-5);
}

void TestRecords::nestedRecords()
{
    TestBasket b;
    b.label = QStringLiteral("basket");
    TYTransactionEntity t1;
    t1.setSymbol(QStringLiteral("sz000863"));
    TYTransactionEntity t2;
    t2.setSymbol(QStringLiteral("of000001"));
    // The records are wrapped in QVariant, so the encoder has to recognise a record inside a list
    // and encode it by its own properties.
    b.items = {QVariant::fromValue(t1), QVariant::fromValue(t2)};
    b.first = t1;
    const QJsonObject o = QJsonDocument::fromJson(PrintObject::getJSON(b, PrintObject::kPrettyPrinted)).object();
    const QJsonArray items = o.value(QStringLiteral("items")).toArray();
    QCOMPARE(items.size(), 2);
    QVERIFY(items.at(0).isObject());
    QCOMPARE(items.at(1).toObject().value(QStringLiteral("symbol")).toString(), QStringLiteral("of000001"));
    // The omission of userId holds for records inside a list too, not just at the top level.
    QVERIFY(!items.at(0).toObject().contains(QStringLiteral("userId")));
    QCOMPARE(o.value(QStringLiteral("first")).toObject().value(QStringLiteral("symbol")).toString(), QStringLiteral("sz000863"));
    // Empty containers and a record without properties encode as empty.
    QCOMPARE(PrintObject::getObjectInternal(QVariantList()).toList().size(), 0);
    QVERIFY(!PrintObject::getObjectInternal(QVariant()).isValid());
}

void TestRecords::prettyPrintedUtf8()
{
    TYTransactionEntity t;
    t.setRemarks(QStringLiteral("你好 \"quoted\""));
    const QString text = TYSyncService::convertEntity2JSON(t);
    // The remark itself has no line break, so one found in the text comes from the indented
    // layout.
    QVERIFY(text.contains(QLatin1Char('\n')));
    QCOMPARE(json(text).value(QStringLiteral("remarks")).toString(), QStringLiteral("你好 \"quoted\""));
}

void TestRecords::configurationRoundTrips()
{
    QCOMPARE(TYConfiguration::userId(), 0);
    QVERIFY(TYConfiguration::getToken().isNull());
    TYConfiguration::setUserId(1234);
    // The id is a number in the interface but is stored as decimal text, which code reading the
    // key directly must expect.
    QCOMPARE(UserDefaults::string(QStringLiteral("TY_KEY_USER_ID")), QStringLiteral("1234"));
    QCOMPARE(TYConfiguration::userId(), 1234);
    // An empty token differs from none: it must come back empty but not null, while a token that
    // was never stored reads as null.
    TYConfiguration::setToken(QStringLiteral(""));
    QVERIFY(!TYConfiguration::getToken().isNull());
    QVERIFY(TYConfiguration::getToken().isEmpty());
    TYConfiguration::setToken(QStringLiteral("abc"));
    TYConfiguration::setUserNickName(QStringLiteral("小明"));
    QCOMPARE(TYConfiguration::getToken(), QStringLiteral("abc"));
    QCOMPARE(TYConfiguration::userNickName(), QStringLiteral("小明"));
}

void TestRecords::userDefaultsFile()
{
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8523"));
    UserDefaults::setBool(QStringLiteral("fakeRemoved"), true);
    // Written through at once: a fresh reader of the file sees both.
    QSettings reader(UserDefaults::filePath(), QSettings::IniFormat);
    QCOMPARE(reader.value(QStringLiteral("kSTOCKCASH")).toString(), QStringLiteral("8523"));
    QVERIFY(UserDefaults::boolValue(QStringLiteral("fakeRemoved")));
    // The value was stored as text, and the typed reader converts it to a number.
    QCOMPARE(UserDefaults::doubleValue(QStringLiteral("kSTOCKCASH")), 8523.0);
    QVERIFY(!UserDefaults::contains(QStringLiteral("absent")));
    // An absent key reads as false, so contains() is needed to tell it from a stored false.
    QVERIFY(!UserDefaults::boolValue(QStringLiteral("absent")));
    const QFileDevice::Permissions perms = QFile::permissions(UserDefaults::filePath());
    QVERIFY(perms.testFlag(QFileDevice::ReadOwner));
    QVERIFY(!perms.testFlag(QFileDevice::ReadGroup));
    QVERIFY(!perms.testFlag(QFileDevice::ReadOther));
    UserDefaults::remove(QStringLiteral("kSTOCKCASH"));
    QVERIFY(!UserDefaults::contains(QStringLiteral("kSTOCKCASH")));
}

// The moc include has to follow the class, because the Q_OBJECT class is defined in this source
// file and the generated code needs its definition.
TESSALY_TEST_MAIN(TestRecords)
#include "tst_records.moc"
