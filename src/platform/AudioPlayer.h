#pragma once
#include <QObject>
#include <QString>
#include <memory>

class AudioTrack;

// Plays one sound file. Where the machine has no audio output (or the build
// has no Qt Multimedia) it stays silent and says so in the log; a missing
// file is logged and never played. Playing is never a reason to fail.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    explicit AudioPlayer(const QString& filePath, QObject* parent = nullptr);
    ~AudioPlayer() override;

    // A player for the bundle's resource name.type (null path when missing).
    static AudioPlayer* playerForBundledSound(const QString& name, const QString& type, QObject* parent = nullptr);

    QString filePath() const { return m_path; }
    // False when the sound cannot be played here (silent or missing).
    bool prepareToPlay();
    bool play();
    void stop();
    // Playing, or about to once the backend has the file open.
    bool isPlaying() const { return m_playing; }

    // Keeps every player silent whatever the machine has (tests).
    static void setForceSilent(bool silent);
    static bool hasAudioOutput();

private:
    QString m_path;
    bool m_playing = false;
    bool m_loggedSilent = false;
    std::unique_ptr<AudioTrack> m_track;
};
