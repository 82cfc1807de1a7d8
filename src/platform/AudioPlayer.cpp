#include "AudioPlayer.h"

#include "Bundle.h"
#include "Log.h"

#include <QFileInfo>
#include <QUrl>

#ifdef TESSALY_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#endif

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
    return new AudioPlayer(path, parent);
}

void AudioPlayer::setForceSilent(bool silent)
{
    forceSilent() = silent;
}

bool AudioPlayer::hasAudioOutput()
{
    if (forceSilent())
        return false;
#ifdef TESSALY_HAVE_MULTIMEDIA
    return !QMediaDevices::audioOutputs().isEmpty();
#else
    return false;
#endif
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
        if (!m_loggedSilent) {
            m_loggedSilent = true;
            tyLog(QStringLiteral("audio: no audio output, %1 stays silent").arg(QFileInfo(m_path).fileName()));
        }
        return false;
    }
#ifdef TESSALY_HAVE_MULTIMEDIA
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
            if (s == QMediaPlayer::StoppedState)
                m_playing = false;
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
            tyLog(QStringLiteral("audio: %1 cannot be played: %2").arg(QFileInfo(m_path).fileName(), text));
            m_playing = false;
        });
        m_player->setSource(QUrl::fromLocalFile(m_path));
    }
    return true;
#else
    return false;
#endif
}

bool AudioPlayer::play()
{
    if (m_path.isEmpty()) {
        tyLog(QStringLiteral("audio: nothing to play"));
        return false;
    }
    if (!prepareToPlay())
        return false;
#ifdef TESSALY_HAVE_MULTIMEDIA
    m_playing = true;
    m_player->play();
    return true;
#else
    return false;
#endif
}

void AudioPlayer::stop()
{
    m_playing = false;
#ifdef TESSALY_HAVE_MULTIMEDIA
    if (m_player)
        m_player->stop();
#endif
}
