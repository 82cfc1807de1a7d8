// The sound module: Qt Multimedia behind the AudioBackend interface.
#include "AudioBackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {
// The callbacks are tied to the player itself, so they can fire from construction until the
// destructor cuts them off. Whatever they capture must live as long as the track.
class MediaTrack final : public AudioTrack
{
public:
    MediaTrack(const QString& filePath, std::function<void()> stopped, std::function<void(const QString&)> failed)
    {
        m_player.setAudioOutput(&m_output);
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_player,
                         [stopped = std::move(stopped)](QMediaPlayer::PlaybackState s) {
                             // Reaching the end of the file and calling stop() both lead to this
                             // state, so stopped runs for either. Pausing or starting passes by
                             // without a call.
                             if (s == QMediaPlayer::StoppedState)
                                 stopped();
                         });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player,
                         [failed = std::move(failed)](QMediaPlayer::Error, const QString& text) { failed(text); });
        // The source comes last: the handlers are already connected, so an error raised while the
        // file is opened still reaches failed.
        m_player.setSource(QUrl::fromLocalFile(filePath));
    }
    ~MediaTrack() override
    {
        // Whatever the player reports while it goes down reaches no one.
        QObject::disconnect(&m_player, nullptr, nullptr, nullptr);
    }
    void play() override { m_player.play(); }
    void stop() override { m_player.stop(); }

private:
    // The player goes before the output it plays to.
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

class MediaBackend final : public AudioBackend
{
public:
    // The device list is read at every call, so the answer follows outputs that come and go.
    bool hasAudioOutput() override { return !QMediaDevices::audioOutputs().isEmpty(); }
    std::unique_ptr<AudioTrack> openTrack(const QString& filePath, std::function<void()> stopped,
                                          std::function<void(const QString&)> failed) override
    {
        return std::make_unique<MediaTrack>(filePath, std::move(stopped), std::move(failed));
    }
};
} // namespace

extern "C" Q_DECL_EXPORT AudioBackend* tessaly_audio_backend()
{
    // Built on the first call and shared by later ones. The module keeps ownership, so callers
    // must not delete the pointer.
    static MediaBackend backend;
    return &backend;
}
