#include "AudioBackend.h"

#include "Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

AudioBackend* AudioBackend::shared()
{
#ifdef TESSALY_AUDIO_MODULE
    static AudioBackend* const backend = []() -> AudioBackend* {
        // Beside the executable first, as with the bundle; then where the
        // build wrote it.
        const QString built = QStringLiteral(TESSALY_AUDIO_MODULE);
        QStringList candidates;
        if (QCoreApplication::instance())
            candidates << QCoreApplication::applicationDirPath() + QLatin1Char('/') + QFileInfo(built).fileName();
        candidates << built;
        for (const QString& path : std::as_const(candidates)) {
            if (!QFileInfo(path).isFile())
                continue;
            // Never unloaded: the tracks it made run its code until the end.
            QLibrary module(path);
            const auto entry = reinterpret_cast<TessalyAudioBackendEntry>(module.resolve("tessaly_audio_backend"));
            if (entry)
                return entry();
            tyLog(QStringLiteral("audio: the sound module %1 does not load: %2").arg(path, module.errorString()));
            return nullptr;
        }
        tyLog(QStringLiteral("audio: no sound module at %1").arg(built));
        return nullptr;
    }();
    return backend;
#else
    return nullptr;
#endif
}
