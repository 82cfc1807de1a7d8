#include "Images.h"

#include "Bundle.h"
#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QSaveFile>
#include <QStandardPaths>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {
QHash<QString, Image>& cache()
{
    static QHash<QString, Image> c;
    return c;
}

QImage loadFile(const QString& path)
{
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        // Drawn at the document's own size by the image format plugin, which
        // brings the SVG module with it when a screen first shows a drawing;
        // the first screen has none, and the launch does not load it.
        QImageReader svg(path, QByteArrayLiteral("svg"));
        svg.setAutoDetectImageFormat(false);
        QImage image = svg.read();
        if (image.isNull())
            tyLog(QStringLiteral("image %1: %2").arg(path, svg.errorString()));
        return image;
    }
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        // Told the format and not to guess, the reader takes Qt's own PNG
        // decoder; guessing first asks (and so loads) every image format
        // plugin there is. A file the decoder refuses still gets the guess.
        QImageReader png(path, QByteArrayLiteral("png"));
        png.setAutoDetectImageFormat(false);
        QImage image = png.read();
        if (!image.isNull())
            return image;
    }
    QImageReader reader(path);
    return reader.read();
}

// The files a name may be, in the order they are tried.
QStringList filesFor(const QString& name)
{
    QString base = name;
    if (base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        base.chop(4);
    QStringList files;
    for (const QString& candidate : {name, base + QStringLiteral(".png"), base + QStringLiteral(".svg")}) {
        const QString path = Bundle::pathForResource(candidate, QString());
        if (!path.isEmpty())
            files << path;
    }
    return files;
}

// The first of the files that decodes, converted for drawing; null when none
// does. Touches nothing shared but the log, so the launch's thread can run it.
QImage decodeFiles(const QStringList& files)
{
    QImage loaded;
    for (const QString& path : files) {
        loaded = loadFile(path);
        if (!loaded.isNull())
            break;
    }
    // In place where the depth allows (a decoded PNG's ARGB32 does): a
    // second buffer for the converted copy is fresh memory to fault in,
    // for every image of the first screen.
    if (!loaded.isNull())
        loaded.convertTo(QImage::Format_ARGB32_Premultiplied);
    return loaded;
}

// The images a launch shows before its first frame are decoded on a thread
// of their own while the window and the first screen are made, from the list
// the last launch left of what it loaded, in the order it loaded them.
struct LaunchImages
{
    std::mutex mutex;
    std::condition_variable decoded;
    QStringList listed;          // as read from the list
    QHash<QString, QImage> done; // decoded (null: none of its files did) and not yet taken
    QSet<QString> pending;       // listed and not yet decoded
    QStringList used;            // loaded while the launch records
    bool recording = false;
    std::thread worker;

    ~LaunchImages() { join(); }
    void join()
    {
        if (worker.joinable())
            worker.join();
        std::lock_guard lock(mutex);
        pending.clear();
        done.clear();
    }
};

LaunchImages& launchImages()
{
    static LaunchImages l;
    return l;
}

QString launchListPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/launch-images");
}

// A name as the app gives them: a file name of the bundle, nothing that
// could point elsewhere. The list is a file anyone could have edited.
bool plausibleName(const QString& name)
{
    if (name.isEmpty() || name.size() > 120 || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
              || u == '.' || u == '@'))
            return false;
    }
    return !name.contains(QLatin1String(".."));
}

// What named() takes from the launch's thread, waiting for it when it is
// still to come: when the list names it, the image (null when none of its
// files decoded, which need not be tried again).
std::optional<QImage> takeLaunchImage(const QString& name)
{
    LaunchImages& l = launchImages();
    std::unique_lock lock(l.mutex);
    if (l.recording && !l.used.contains(name))
        l.used << name;
    l.decoded.wait(lock, [&] { return !l.pending.contains(name); });
    auto it = l.done.find(name);
    if (it == l.done.end())
        return std::nullopt;
    QImage image = std::move(*it);
    l.done.erase(it);
    return image;
}
} // namespace

void Images::beginLaunch()
{
    LaunchImages& l = launchImages();
    l.join();
    QStringList names;
    // Without a list of its own, a launch (the first one shows the sign-in
    // screen) goes by the bundle's.
    QFile list(launchListPath());
    if (!list.exists())
        list.setFileName(Bundle::pathForResource(QStringLiteral("launch-images"), QString()));
    if (list.open(QIODevice::ReadOnly)) {
        // A list is a few hundred bytes; anything much larger is not one.
        const QList<QByteArray> lines = list.read(16 * 1024).split('\n');
        for (const QByteArray& line : lines) {
            const QString name = QString::fromLatin1(line.trimmed());
            if (plausibleName(name) && !names.contains(name) && names.size() < 64)
                names << name;
        }
    }
    std::lock_guard lock(l.mutex);
    l.listed = names;
    l.used.clear();
    l.recording = true;
    // The files are found here, so that the decoding thread touches nothing
    // shared but its results and the log.
    QList<std::pair<QString, QStringList>> toDecode;
    for (const QString& name : names) {
        if (cache().contains(name))
            continue;
        l.pending.insert(name);
        toDecode.append({name, filesFor(name)});
    }
    if (toDecode.isEmpty())
        return;
    try {
        l.worker = std::thread([&l, toDecode] {
            for (const auto& [name, files] : toDecode) {
                QImage image = decodeFiles(files);
                std::lock_guard lock(l.mutex);
                l.done.insert(name, std::move(image));
                l.pending.remove(name);
                l.decoded.notify_all();
            }
        });
    } catch (const std::system_error&) {
        // Without a thread every image is decoded where it is asked for.
        l.pending.clear();
    }
}

void Images::endLaunch()
{
    LaunchImages& l = launchImages();
    QStringList used;
    QStringList listed;
    {
        std::lock_guard lock(l.mutex);
        if (!l.recording)
            return;
        l.recording = false;
        used = l.used;
        listed = l.listed;
    }
    // Listed images this launch did not show are not kept.
    l.join();
    used.removeIf([](const QString& name) { return !plausibleName(name); });
    if (used == listed)
        return;
    const QString path = launchListPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(used.join(QLatin1Char('\n')).toLatin1() + '\n');
        if (!out.commit())
            tyLog(QStringLiteral("launch image list not saved: %1").arg(out.errorString()));
    }
}

Image Images::named(const QString& name)
{
    if (name.isEmpty())
        return Image();
    auto it = cache().constFind(name);
    if (it != cache().constEnd())
        return *it;

    std::optional<QImage> early = takeLaunchImage(name);
    const QImage loaded = early ? std::move(*early) : decodeFiles(filesFor(name));
    Image image;
    if (loaded.isNull())
        tyLog(QStringLiteral("image not found: %1").arg(name));
    else
        image = Image(loaded, name);
    cache().insert(name, image);
    return image;
}

void Images::clearCache()
{
    launchImages().join();
    cache().clear();
}
