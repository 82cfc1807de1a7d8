/*
 * Checks that the bundled sounds are found and begin like MP3 data, and that a player unable to
 * sound returns false from play() and logs why. Silence is forced once, before the first case, so
 * no playback result hangs on the machine's audio device. What the backend case expects depends on
 * TESSALY_HAVE_MULTIMEDIA.
 */
#include "TestEnv.h"

#include "AudioBackend.h"
#include "AudioPlayer.h"
#include "Bundle.h"
#include "LogCapture.h"

#include <QFile>

class TestAudioPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { AudioPlayer::setForceSilent(true); }

    void bundledSoundsAreMp3_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("shake") << "shake_sound_male";
        QTest::newRow("match") << "shake_match";
        QTest::newRow("no match") << "shake_nomatch";
    }
    void bundledSoundsAreMp3()
    {
        QFETCH(QString, name);
        const QString path = Bundle::pathForResource(name, QStringLiteral("mp3"));
        QVERIFY2(!path.isEmpty(), qPrintable(name));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Three bytes hold the whole ID3 marker; the frame sync needs only two, eleven set bits in
        // a row. FF FB passes, as FB & E0 is E0.
        const QByteArray head = f.read(3);
        // An ID3 tag or an MPEG audio frame sync.
        QVERIFY(head.startsWith("ID3") || (quint8(head.at(0)) == 0xFF && (quint8(head.at(1)) & 0xE0) == 0xE0));
    }

    void silentWithoutOutputAndLogged()
    {
        LogCapture log;
        QScopedPointer<AudioPlayer> player(
            AudioPlayer::playerForBundledSound(QStringLiteral("shake_match"), QStringLiteral("mp3")));
        // A path was found, so the refusal below comes from the forced silence and not from a
        // missing file.
        QVERIFY(!player->filePath().isEmpty());
        QVERIFY(!player->play());
        QVERIFY(!player->isPlaying());
        QVERIFY(log.contains(QStringLiteral("no audio output, shake_match.mp3 stays silent")));
        player->stop();
    }

    // Sound lives in a module loaded on first use rather than linked in; a
    // build with Qt Multimedia must find and load it.
    void soundModuleLoadsWhereBuilt()
    {
        LogCapture log;
        AudioBackend* backend = AudioBackend::shared();
#ifdef TESSALY_HAVE_MULTIMEDIA
        QVERIFY2(backend, qPrintable(log.lines().join(QLatin1Char('\n'))));
        // A second call must hand back the same backend, not another one.
        QCOMPARE(AudioBackend::shared(), backend);
#else
        QVERIFY(!backend);
#endif
    }

    void missingSoundIsLoggedNotPlayed()
    {
        LogCapture log;
        QScopedPointer<AudioPlayer> player(
            AudioPlayer::playerForBundledSound(QStringLiteral("no_such_sound"), QStringLiteral("mp3")));
        QVERIFY(player->filePath().isEmpty());
        QVERIFY(!player->prepareToPlay());
        QVERIFY(!player->play());
        QVERIFY(log.contains(QStringLiteral("no_such_sound.mp3 is not in the bundle")));
        // Given a path directly, the player skips the bundle lookup, so this absent file is
        // reported with a different message.
        AudioPlayer gone(TestEnv::homePath() + QStringLiteral("/gone.mp3"));
        QVERIFY(!gone.play());
        QVERIFY(log.contains(QStringLiteral("gone.mp3 is missing")));
    }
};

TESSALY_TEST_MAIN(TestAudioPlayer)
#include "tst_audioplayer.moc"
