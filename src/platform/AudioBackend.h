#pragma once
#include <QString>
#include <functional>
#include <memory>

// One sound file opened for playing. Its callbacks run on the thread that
// opened it, never after it is destroyed.
class AudioTrack
{
public:
    virtual ~AudioTrack() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
};

// The sound output. It lives in a module of its own (src/audio), loaded when
// a sound is first asked for: Qt Multimedia and the audio libraries under it
// are a good part of what a start would otherwise load, for one screen's
// sounds.
class AudioBackend
{
public:
    virtual bool hasAudioOutput() = 0;
    virtual std::unique_ptr<AudioTrack> openTrack(const QString& filePath, std::function<void()> stopped,
                                                  std::function<void(const QString& error)> failed) = 0;

    // The module's backend, loaded on the first call; null where the build
    // has no sound module or it does not load (logged once).
    static AudioBackend* shared();

protected:
    ~AudioBackend() = default;
};

// The module's one entry point.
using TessalyAudioBackendEntry = AudioBackend* (*)();
