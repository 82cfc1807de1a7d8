/*
 * Plays one sound file through the audio backend and copes with a missing file or output by
 * logging and returning false. play() goes through prepareToPlay(), which checks path, file and
 * output in that order and opens the track on first need. The track's callbacks reset m_playing
 * when the sound ends or fails.
 */
#include "AudioPlayer.h"

#include "AudioBackend.h"
#include "Bundle.h"
#include "Log.h"

#include <QFileInfo>

namespace {
bool& forceSilent()
{
    static bool s = false;
    return s;
}
} // namespace

AudioPlayer::AudioPlayer(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_path(filePath)
{
}

AudioPlayer::~AudioPlayer()
{
    stop();
}

AudioPlayer* AudioPlayer::playerForBundledSound(const QString& name, const QString& type, QObject* parent)
{
    const QString path = Bundle::pathForResource(name, type);
    if (path.isEmpty())
        tyLog(QStringLiteral("audio: sound %1.%2 is not in the bundle").arg(name, type));
    // A missing sound still yields a player, with an empty path, so callers get no null; its
    // play() just returns false.
    return new AudioPlayer(path, parent);
}

void AudioPlayer::setForceSilent(bool silent)
{
    forceSilent() = silent;
}

bool AudioPlayer::hasAudioOutput()
{
    // Checked first, so forced silence does not even load the sound module.
    if (forceSilent())
        return false;
    AudioBackend* backend = AudioBackend::shared();
    return backend && backend->hasAudioOutput();
}

bool AudioPlayer::prepareToPlay()
{
    if (m_path.isEmpty())
        return false;
    if (!QFileInfo(m_path).isFile()) {
        tyLog(QStringLiteral("audio: %1 is missing").arg(m_path));
        return false;
    }
    if (!hasAudioOutput()) {
        // Logged once per player, however often it is asked to play.
        if (!m_loggedSilent) {
            m_loggedSilent = true;
            tyLog(QStringLiteral("audio: no audio output, %1 stays silent").arg(QFileInfo(m_path).fileName()));
        }
        return false;
    }
    // An output was found above, so the backend is there.
    if (!m_track) {
        // Opened once and kept for later plays. The callbacks capture this, so the track must not
        // outlive the player.
        m_track = AudioBackend::shared()->openTrack(
            m_path, [this] { m_playing = false; },
            [this](const QString& text) {
                tyLog(QStringLiteral("audio: %1 cannot be played: %2").arg(QFileInfo(m_path).fileName(), text));
                m_playing = false;
            });
    }
    return true;
}

bool AudioPlayer::play()
{
    if (m_path.isEmpty()) {
        tyLog(QStringLiteral("audio: nothing to play"));
        return false;
    }
    if (!prepareToPlay())
        return false;
    // Set before the track starts: if a callback reports failure during play(), its false must not
    // be overwritten.
    m_playing = true;
    m_track->play();
    return true;
}

void AudioPlayer::stop()
{
    m_playing = false;
    if (m_track)
        m_track->stop();
}
