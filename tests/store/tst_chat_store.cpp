/*
 * Checks the local store of chat messages and of notices against a fresh SQLite database for each
 * test. Messages and notices are built by two small helpers, written through their services and
 * read back through them; the raw table is used where the stored form itself matters or where
 * older rows have to be imitated. The chat tests turn on three ids in each row, the owner, the
 * target and the sender, which together decide what belongs to a conversation, what counts as
 * unread and what is the user's own.
 */
#include "TestEnv.h"

#include "LogCapture.h"
#include "SqliteFile.h"
#include "TYChatService.h"
#include "TYMessageService.h"
#include "TestDatabase.h"

namespace {
// user is whose store the row belongs to, target the receiver, sender the writer: (12, 12, 3) is a
// message from 3 to user 12, and (12, 3, 12) the user's own to 3. One time fills all three time
// fields, and the message is unread unless stated.
TYChatMessage message(qint64 user, qint64 target, qint64 sender, const QString& time, bool read = false, const QString& content = QStringLiteral("hi"))
{
    TYChatMessage m;
    m.setType(1);
    m.setUserId(user);
    m.setTargetId(target);
    m.setSenderId(sender);
    m.setSenderName(QStringLiteral("客服"));
    m.setContent(content);
    m.setSendTimeString(time);
    m.setCreateTimeString(time);
    m.setModifiedTimeString(time);
    m.setReadStatus(read);
    return m;
}

// The body is derived from the title, so a test can tell that both came from the same notice.
TYRemoteMessage notice(const QString& title, const QString& date)
{
    TYRemoteMessage n;
    n.setTitle(title);
    n.setBody(QStringLiteral("body of ") + title);
    n.setUrl(QStringLiteral("http://127.0.0.1/n"));
    n.setMsgDateString(date);
    return n;
}
} // namespace

class TestChatStore : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void maxSendTimeOfOthers();
    void conversationOfUserAndTarget();
    void unreadCounts_data();
    void unreadCounts();
    void textsStoredUnchanged_data();
    void textsStoredUnchanged();
    void olderNullTextsReadAbsent();
    void noticesNewestFirstAndStoredRead();
    void deleteNotice();
    void missingOrEmptyDatabase_data();
    void missingOrEmptyDatabase();
    void replyStoredInOneTransaction();
    void replySkipsStoredMessages();
    void bigIdsKeptApart();
};

// Runs before every test and every data row, so counts start from a store without messages or
// notices.
void TestChatStore::init()
{
    TestDatabase::installFresh();
}

void TestChatStore::maxSendTimeOfOthers()
{
    QCOMPARE(TYChatService::userMaxMessageSendTime(12), QStringLiteral(""));
    // Null and empty compare equal in QString, so the line above does not show which it is. With
    // nothing received the answer has to be an empty text.
    QVERIFY(!TYChatService::userMaxMessageSendTime(12).isNull());
    QVERIFY(TYChatService::addMessage(message(12, 3, 12, "2014-03-10 09:00:00"))); // own message: not counted
    QCOMPARE(TYChatService::userMaxMessageSendTime(12), QStringLiteral(""));
    QVERIFY(TYChatService::addMessage(message(12, 12, 3, "2014-03-02 08:00:00")));
    QVERIFY(TYChatService::addMessage(message(12, 12, 3, "2014-03-05 18:30:00")));
    QVERIFY(TYChatService::addMessage(message(13, 13, 3, "2014-04-01 00:00:00"))); // another user's
    // The later of the two received. The user's own message of 10 March and the one stored for
    // user 13 are both later and must not show up here.
    QCOMPARE(TYChatService::userMaxMessageSendTime(12), QStringLiteral("2014-03-05 18:30:00"));
}

// A message belongs to the talk of 12 with 3 when one of them wrote it and the other is its
// target. Sender 3 with target 3 fits neither direction, and target 5 is another talk.
void TestChatStore::conversationOfUserAndTarget()
{
    QVERIFY(TYChatService::addMessage(message(12, 12, 3, "2014-03-02 08:00:05", true, "answer")));
    QVERIFY(TYChatService::addMessage(message(12, 3, 12, "2014-03-02 08:00:00", true, "question")));
    QVERIFY(TYChatService::addMessage(message(12, 3, 3, "2014-03-02 08:00:01", true, "left out")));
    QVERIFY(TYChatService::addMessage(message(12, 5, 12, "2014-03-02 08:00:02", true, "other target")));
    const auto chat = TYChatService::userMessages(12, 3);
    QCOMPARE(chat.size(), 2);
    // The answer was stored first, so finding the question in front shows that the send time
    // decides and not the order of storing.
    QCOMPARE(chat[0].content(), QStringLiteral("question"));
    QCOMPARE(chat[0].isOwner(), true);
    QCOMPARE(chat[0].senderId(), 12);
    QCOMPARE(chat[1].content(), QStringLiteral("answer"));
    QCOMPARE(chat[1].isOwner(), false);
    QCOMPARE(chat[1].senderId(), 3);
    for (const auto& m : chat) {
        // Owner and partner come from the arguments, not from the row.
        QCOMPARE(m.userId(), 12);
        QCOMPARE(m.targetId(), 3);
        QCOMPARE(m.type(), 1);
        QCOMPARE(m.msgId(), 0);
        QCOMPARE(m.senderName(), QStringLiteral("客服"));
        QCOMPARE(m.createTimeString(), m.sendTimeString());
        QCOMPARE(m.modifiedTimeString(), m.sendTimeString());
        QCOMPARE(m.readStatus(), true);
        // No receiver name was given and none is made up on reading.
        QVERIFY(m.receiverName().isNull());
    }
}

void TestChatStore::unreadCounts_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("sender");
    QTest::addColumn<int>("unread");
    // Three messages from 3 are stored for user 12 and one is already read, which leaves 2.
    QTest::newRow("customer service to user 12") << 12 << 3 << 2;
    QTest::newRow("another sender") << 12 << 7 << 1;
    // The user's own messages are counted like any others when the user is asked for as the
    // sender.
    QTest::newRow("own messages") << 12 << 12 << 1;
    QTest::newRow("another user") << 13 << 3 << 1;
    QTest::newRow("nobody") << 99 << 3 << 0;
}

void TestChatStore::unreadCounts()
{
    QFETCH(int, user);
    QFETCH(int, sender);
    QFETCH(int, unread);
    const QList<TYChatMessage> stored = {
        message(12, 12, 3, "2014-03-01 10:00:00"), message(12, 12, 3, "2014-03-01 10:01:00"),
        message(12, 12, 3, "2014-03-01 10:02:00", true), message(12, 12, 7, "2014-03-01 10:03:00"),
        message(12, 3, 12, "2014-03-01 10:04:00"), message(13, 13, 3, "2014-03-01 10:05:00"),
    };
    for (const auto& m : stored)
        QVERIFY(TYChatService::addMessage(m));
    QCOMPARE(TYChatService::userUnreadMsgCount(user, sender), unread);
    // One message from 7 to user 12 and one from 3 to user 13, so 2 in all. Taken before clearing,
    // to compare with afterwards.
    const int othersBefore = TYChatService::userUnreadMsgCount(12, 7) + TYChatService::userUnreadMsgCount(13, 3);
    QVERIFY(TYChatService::userClearMsgReadStatus(user, sender));
    QCOMPARE(TYChatService::userUnreadMsgCount(user, sender), 0);
    // Only that user's messages from that sender change.
    if (!(user == 12 && sender == 7) && !(user == 13 && sender == 3))
        QCOMPARE(TYChatService::userUnreadMsgCount(12, 7) + TYChatService::userUnreadMsgCount(13, 3), othersBefore);
}

void TestChatStore::textsStoredUnchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("single quote") << QStringLiteral("it's fine");
    QTest::newRow("percent and underscore") << QStringLiteral("50%_off");
    // Would end the statement and empty the table if it were pasted into the SQL and not bound.
    QTest::newRow("SQL fragment") << QStringLiteral("x'); delete from t_message; --");
    QTest::newRow("Chinese") << QStringLiteral("您好，请问怎么添加持仓？");
    QTest::newRow("empty") << QStringLiteral("");
    QTest::newRow("absent") << QString();
}

void TestChatStore::textsStoredUnchanged()
{
    QFETCH(QString, text);
    // A second, ordinary message an hour earlier. If the odd text did damage to the table, this
    // one would be missing below.
    QVERIFY(TYChatService::addMessage(message(12, 3, 12, "2014-03-01 10:00:00", true, "before")));
    TYChatMessage m = message(12, 3, 12, "2014-03-01 11:00:00", true, text);
    m.setSenderName(text);
    QVERIFY(TYChatService::addMessage(m));
    const auto chat = TYChatService::userMessages(12, 3);
    QCOMPARE(chat.size(), 2);
    QCOMPARE(chat[0].content(), QStringLiteral("before"));
    QCOMPARE(chat[1].content(), text);
    // Empty and null compare equal, so the rows "empty" and "absent" are only told apart here.
    QCOMPARE(chat[1].content().isNull(), text.isNull());
    QCOMPARE(chat[1].senderName(), text);
    // Absent is stored as NULL, never as a text.
    const QString stored = SqliteFile::scalar(TestDatabase::path(), "select typeof(content) from t_message where send_time = '2014-03-01 11:00:00'").toString();
    QCOMPARE(stored, text.isNull() ? QStringLiteral("null") : QStringLiteral("text"));

    QVERIFY(TYMessageService::addRemoteMessage(notice(text, "2014-03-01 11:00:00")));
    const auto notices = TYMessageService::allRemoteMessages();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices[0].title(), text);
    QCOMPARE(notices[0].title().isNull(), text.isNull());
}

void TestChatStore::olderNullTextsReadAbsent()
{
    // Written directly because older rows hold the text "(null)" where a value was absent. The
    // created and modified times are not named at all and so stay NULL. Both forms have to read as
    // a null string.
    QVERIFY(SqliteFile::exec(TestDatabase::path(), QStringLiteral(
        "insert into t_message (msg_id, type, user_id, target_id, sender_id, sender_name, content, send_time, read_status) "
        "values (0, 1, 12, 12, 3, '(null)', 'hello', '2014-03-01 10:00:00', 0);"
        "insert into ty_remote_notif (msg_title, msg_body, url, msg_date, read_status) values ('t', 'b', '(null)', '(null)', 1)")));
    const auto chat = TYChatService::userMessages(12, 3);
    QCOMPARE(chat.size(), 1);
    QVERIFY(chat[0].senderName().isNull());
    QVERIFY(chat[0].createTimeString().isNull());
    const auto notices = TYMessageService::allRemoteMessages();
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices[0].url().isNull());
    QVERIFY(notices[0].msgDateString().isNull());
    // An ordinary text in the same row still comes through, so only the absent values are blanked.
    QCOMPARE(notices[0].body(), QStringLiteral("b"));
}

void TestChatStore::noticesNewestFirstAndStoredRead()
{
    QVERIFY(TYMessageService::addRemoteMessage(notice("older", "2014-03-02 08:00:00")));
    TYRemoteMessage unread = notice("newer", "2014-03-10 09:30:00");
    // Handed in as unread, but a notice counts as read once stored, which the check on the first
    // entry below shows.
    unread.setReadStatus(false);
    QVERIFY(TYMessageService::addRemoteMessage(unread));
    const auto notices = TYMessageService::allRemoteMessages();
    QCOMPARE(notices.size(), 2);
    QCOMPARE(notices[0].title(), QStringLiteral("newer"));
    QCOMPARE(notices[1].title(), QStringLiteral("older"));
    QCOMPARE(notices[0].body(), QStringLiteral("body of newer"));
    QCOMPARE(notices[0].url(), QStringLiteral("http://127.0.0.1/n"));
    QCOMPARE(notices[0].msgDateString(), QStringLiteral("2014-03-10 09:30:00"));
    QVERIFY(notices[0].readStatus());
    QVERIFY(notices[1].readStatus());
    QVERIFY(notices[0].messageId() != notices[1].messageId());
    QVERIFY(notices[0].messageId() > 0);
}

void TestChatStore::deleteNotice()
{
    QVERIFY(TYMessageService::addRemoteMessage(notice("a", "2014-03-02 08:00:00")));
    QVERIFY(TYMessageService::addRemoteMessage(notice("b", "2014-03-03 08:00:00")));
    // The list is newest first, so the last entry is the older notice "a" and "b" is the one that
    // must remain.
    const int id = TYMessageService::allRemoteMessages().last().messageId();
    LogCapture log;
    QVERIFY(TYMessageService::deleteRemoteMessage(id));
    // Logged before it runs, with the id it runs with.
    QCOMPARE(log.lines().filter(QStringLiteral("delete from ty_remote_notif")),
             QStringList{QStringLiteral("delete from ty_remote_notif where id = %1").arg(id)});
    const auto left = TYMessageService::allRemoteMessages();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0].title(), QStringLiteral("b"));
    QVERIFY(TYMessageService::deleteRemoteMessage(999)); // nothing to delete is no error
    QCOMPARE(TYMessageService::allRemoteMessages().size(), 1);
}

void TestChatStore::replyStoredInOneTransaction()
{
    QList<TYChatMessage> reply;
    // One message a second. The last has i = 2999, which is 49 minutes and 59 seconds: the time
    // expected below.
    for (int i = 0; i < 3000; ++i)
        reply.append(message(12, 12, 3, QStringLiteral("2014-03-02 08:%1:%2").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                             false, QString::number(i)));
    QVERIFY(TYChatService::addMessages(reply));
    QCOMPARE(TYChatService::userUnreadMsgCount(12, 3), 3000);
    QCOMPARE(TYChatService::userMaxMessageSendTime(12), QStringLiteral("2014-03-02 08:49:59"));

    // A failure part way leaves none of the reply: it was one transaction.
    QVERIFY(SqliteFile::exec(TestDatabase::path(), "create trigger third before insert on t_message when new.content = 'c' "
                                                    "begin select raise(rollback, 'disk gone'); end"));
    LogCapture log;
    QVERIFY(!TYChatService::addMessages({message(12, 12, 4, "2014-04-01 00:00:00", false, "a"),
                                         message(12, 12, 4, "2014-04-01 00:00:01", false, "b"),
                                         message(12, 12, 4, "2014-04-01 00:00:02", false, "c")}));
    // The trigger fails the third insert, after "a" and "b" had already gone in. Stored each on
    // its own, those two would still be counted here.
    QCOMPARE(TYChatService::userUnreadMsgCount(12, 4), 0);
    QVERIFY(log.contains(QStringLiteral("disk gone")));
    // A reply without messages is a success, not a failure to store.
    QVERIFY(TYChatService::addMessages({}));
}

void TestChatStore::replySkipsStoredMessages()
{
    QVERIFY(TYChatService::addMessage(message(12, 12, 3, "2014-03-02 08:00:00", false, "old")));
    const QList<TYChatMessage> reply{message(12, 12, 3, "2014-03-02 08:00:00", false, "old"),
                                     message(12, 12, 3, "2014-03-02 08:00:01", false, "new"),
                                     message(12, 12, 3, "2014-03-02 08:00:01", false, "new")};
    // With true, a message already stored is passed over, and so is one repeated within the reply:
    // "old" is there already and "new" goes in once, which makes 2.
    QVERIFY(TYChatService::addMessages(reply, true));
    QCOMPARE(TYChatService::userUnreadMsgCount(12, 3), 2);
    // Without the flag nothing is compared, and all three are stored again: 2 + 3 = 5.
    QVERIFY(TYChatService::addMessages(reply));
    QCOMPARE(TYChatService::userUnreadMsgCount(12, 3), 5);
}

void TestChatStore::bigIdsKeptApart()
{
    // A partner past 32 bits is neither user 57 nor partner 57.
    const qint64 partner = 4294967353LL;
    QVERIFY(TYChatService::addMessages({message(57, 57, partner, "2014-03-02 08:00:00", false, "from partner"),
                                        message(57, partner, 57, "2014-03-02 08:00:01", false, "from me")}));
    QCOMPARE(TYChatService::userUnreadMsgCount(57, partner), 1);
    // The message "from me", whose sender is the user. If the ids ran together, both counts would
    // be 2.
    QCOMPARE(TYChatService::userUnreadMsgCount(57, 57), 1);
    // The user's own message is a second later but is not counted. With a shortened partner id
    // both would look like the user's own and the answer would be empty.
    QCOMPARE(TYChatService::userMaxMessageSendTime(57), QStringLiteral("2014-03-02 08:00:00"));
    const auto chat = TYChatService::userMessages(57, partner);
    QCOMPARE(chat.size(), 2);
    QCOMPARE(chat[0].senderId(), partner);
    QCOMPARE(chat[0].isOwner(), false);
    QCOMPARE(chat[1].isOwner(), true);
}

void TestChatStore::missingOrEmptyDatabase_data()
{
    TestDatabase::addBrokenDatabaseRows();
}

void TestChatStore::missingOrEmptyDatabase()
{
    QFETCH(bool, fileExists);
    // Takes the place of the database from init(): a file in which the statements fail, or no file
    // at all.
    TestDatabase::installBroken(fileExists);
    LogCapture log;
    QCOMPARE(TYChatService::userMaxMessageSendTime(12), QStringLiteral(""));
    QVERIFY(TYChatService::userMessages(12, 3).isEmpty());
    QVERIFY(!TYChatService::addMessage(message(12, 3, 12, "2014-03-01 10:00:00")));
    QVERIFY(!TYChatService::userClearMsgReadStatus(12, 3));
    // A count that cannot be read comes back as 0, so the caller sees the same as with no unread
    // messages.
    QCOMPARE(TYChatService::userUnreadMsgCount(12, 3), 0);
    QVERIFY(TYMessageService::allRemoteMessages().isEmpty());
    QVERIFY(!TYMessageService::deleteRemoteMessage(1));
    QVERIFY(!TYMessageService::addRemoteMessage(notice("t", "2014-03-01 10:00:00")));
    if (fileExists) {
        // One for each of the eight calls above, so no failure goes unlogged and none is logged
        // twice.
        QCOMPARE(log.count(QStringLiteral("ERROR WHEN EXCUTE: ")), 8);
        QVERIFY(log.contains(QStringLiteral("ERROR WHEN EXCUTE: INSERT INTO t_message(msg_id,type,user_id,target_id,sender_id,sender_name,content,send_time,read_status,created_time,modified_time) VALUES(?,?,?,?,?,?,?,?,?,?,?)")));
    } else {
        const QStringList lines = log.lines();
        // Compares whole lines, because "Failed to open database" is also part of the line that
        // starts with "ERROR: ". The four counts add up to the same eight calls.
        auto exactly = [&](const QString& line) { return lines.count(line); };
        QCOMPARE(exactly(QStringLiteral("ERROR: Failed to open database")), 4); // max time, add message, delete and add notice
        QCOMPARE(exactly(QStringLiteral("Failed to open database")), 2); // the two list readers
        QCOMPARE(exactly(QStringLiteral("ERROR: FAILED TO OPEN DATABASE")), 1);
        QCOMPARE(exactly(QStringLiteral("ERROR: ERROR: FAILED TO OPEN DATABASE")), 1);
        // SQLite would by default create the file on opening, so its absence shows that the failed
        // calls left nothing behind.
        QVERIFY(!QFileInfo::exists(TestDatabase::path()));
    }
}

// The class is defined in this source file, so its moc output is included right after.
TESSALY_TEST_MAIN(TestChatStore)
#include "tst_chat_store.moc"
