#include "Images.h"

#include "Bundle.h"
#include "Log.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>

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
} // namespace

Image Images::named(const QString& name)
{
    if (name.isEmpty())
        return Image();
    auto it = cache().constFind(name);
    if (it != cache().constEnd())
        return *it;

    QString base = name;
    if (base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        base.chop(4);
    QImage loaded;
    for (const QString& candidate : {name, base + QStringLiteral(".png"), base + QStringLiteral(".svg")}) {
        const QString path = Bundle::pathForResource(candidate, QString());
        if (path.isEmpty())
            continue;
        loaded = loadFile(path);
        if (!loaded.isNull())
            break;
    }
    Image image;
    if (loaded.isNull()) {
        tyLog(QStringLiteral("image not found: %1").arg(name));
    } else {
        // In place where the depth allows (a decoded PNG's ARGB32 does): a
        // second buffer for the converted copy is fresh memory to fault in,
        // for every image of the first screen.
        loaded.convertTo(QImage::Format_ARGB32_Premultiplied);
        image = Image(loaded, name);
    }
    cache().insert(name, image);
    return image;
}

void Images::clearCache()
{
    cache().clear();
}
