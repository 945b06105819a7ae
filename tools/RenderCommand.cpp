/*
 * Draws a level file into a PNG. The options become settings and the level is read. The drawn
 * cells are chosen and clipped to the map, then the tile bitmap is loaded; unless objects are left
 * out, the catalogue and the pictures of objects in view are loaded too. TLevelPicture draws the
 * region band by band. Without a band painter writePicturePng writes it; with one, each band is
 * painted over and streamed through TPngWriter into a TSafeSaveFile committed at the end.
 */
#include "RenderCommand.h"

#include "Error.h"
#include "FileNames.h"
#include "LevelDocument.h"
#include "LevelFile.h"
#include "LevelPaths.h"
#include "LevelPicture.h"
#include "ObjectCatalogue.h"
#include "ObjectImage.h"
#include "PngWriter.h"
#include "RegularFile.h"
#include "SafeSaveFile.h"
#include "TileSet.h"
#include "ToolUsage.h"

#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <cstdio>
#include <memory>

// Each option listed here is one that RenderOptionTakesValue knows and parseOptions acts on.
const char RenderOptionsHelp[] =
    "Options of render:\n"
    "  --tiles FILE                       the tile bitmap (default: the level's)\n"
    "  --catalogue FILE                   the object catalogue (default: the level's)\n"
    "  --region X,Y,W,H                   the cells drawn, clipped to the map (default: from\n"
    "                                     0,0 the level's stored width and height)\n"
    "  --scale S                          a zoom step of the view: 1/16, 1/8, 1/4, 1/2, 1, 2,\n"
    "                                     4 or 8, or as a decimal (0.25); default 1\n"
    "  --grid                             draw the grid lines\n"
    "  --no-objects                       leave the placed objects out\n";

namespace {

// A null tiles or catalogue name means the one the level holds, and an unset region means the
// level's stored width and height from 0,0.
struct TRenderSettings
{
    QString tiles;
    QString catalogue;
    std::optional<QRect> region;
    TZoom zoom;
    bool grid = false;
    bool objects = true;
};

// Exactly four comma-separated integers are needed, spaces allowed around each, with W and H at
// least 1; nothing is clipped here. For example "10, 20,5,5" gives QRect(10,20,5,5), while
// "10,20,0,5" or "1,2,3" is a usage error.
QRect parseRegion(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split(',');
    int values[4] = {};
    bool ok = parts.size() == 4;
    // Far enough for any map, near enough that no edge overflows.
    constexpr int Limit = 1 << 24;
    for (qsizetype i = 0; ok && i < 4; ++i) {
        values[i] = parts[i].trimmed().toInt(&ok);
        ok = ok && values[i] >= -Limit && values[i] <= Limit;
    }
    if (!ok || values[2] <= 0 || values[3] <= 0)
        throw TUsageError("--region takes X,Y,W,H in cells, W and H at least 1: " +
                          text.toStdString());
    return QRect(values[0], values[1], values[2], values[3]);
}

TRenderSettings parseOptions(const QList<TRenderOption>& options)
{
    TRenderSettings settings;
    // Options apply in order, so the last of a repeated option wins. An empty file name is
    // refused, so tiles and catalogue stay null only when their option is absent.
    for (const TRenderOption& option : options) {
        if ((option.name == "--tiles" || option.name == "--catalogue") && option.value.isEmpty())
            throw TUsageError(option.name.toStdString() + " takes a file name");
        if (option.name == "--tiles") {
            settings.tiles = QFile::decodeName(option.value);
        } else if (option.name == "--catalogue") {
            settings.catalogue = QFile::decodeName(option.value);
        } else if (option.name == "--region") {
            settings.region = parseRegion(option.value);
        } else if (option.name == "--scale") {
            const std::optional<TZoom> zoom = TZoom::parse(QString::fromUtf8(option.value));
            if (!zoom)
                throw TUsageError("--scale takes one of " + TZoom::stepsText().toStdString() +
                                  " (as a fraction or a decimal), not " +
                                  option.value.toStdString());
            settings.zoom = *zoom;
        } else if (option.name == "--grid") {
            settings.grid = true;
        } else if (option.name == "--no-objects") {
            settings.objects = false;
        }
    }
    return settings;
}

// A failure to read a file, in one line that names it.
[[noreturn]] void failNaming(const QString& fileName, const TError& error)
{
    // A message that already holds the name is rethrown as it is, so the name is not doubled;
    // otherwise it becomes "name: message".
    if (error.message().contains(fileName))
        throw error;
    throw TError(QStringLiteral("%1: %2").arg(fileName, error.message()));
}

// The pictures that the drawing looks at: those of objects up to its right and bottom edges
// (level pixels), each read once here so that one that cannot be read is named.
void readPictures(const TLevelDocument& doc, const TObjectCatalogue& catalogue,
                  TObjectImages& images, QPoint limit)
{
    // Only the right and bottom edges limit the types, so objects left of or above the region
    // count too.
    QSet<std::int32_t> types;
    for (int i = 0; i < doc.ObjectListCount(); ++i) {
        const TLevelObject& object = doc.ObjectAt(i);
        if (object.X <= limit.x() && object.Y <= limit.y())
            types.insert(object.Type);
    }
    images.beginPass();
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TObjectInfo& info = catalogue.ObjectAt(i);
        const QString file = FileNameText(FieldText(info.BitmapFile, sizeof info.BitmapFile));
        // Entries whose type is not placed in view, or that name no bitmap, are skipped.
        if (!types.contains(info.Type) || file.isEmpty())
            continue;
        try {
            images.cache().picture(images.picturePath(file));
        } catch (const TError& error) {
            failNaming(file, error);
        }
    }
}

} // namespace

// True for the four options with a value, false for the two flags, nothing for any other name, so
// a caller can tell an unknown option from a flag.
std::optional<bool> RenderOptionTakesValue(const QByteArray& name)
{
    if (name == "--tiles" || name == "--catalogue" || name == "--region" || name == "--scale")
        return true;
    if (name == "--grid" || name == "--no-objects")
        return false;
    return std::nullopt;
}

void RenderLevel(const QByteArray& levelName, const QByteArray& pictureName,
                 const QList<TRenderOption>& options)
{
    // The empty painter makes the other overload write the picture with writePicturePng.
    RenderLevel(levelName, pictureName, options, {});
}

void RenderLevel(const QByteArray& levelName, const QByteArray& pictureName,
                 const QList<TRenderOption>& options, const TBandPainter& painter)
{
    // Options are parsed before any file is opened, so a usage error comes first.
    const TRenderSettings settings = parseOptions(options);
    // Qt's notes on the session it finds (no runtime folder, no display) are no failure of the
    // command, whose output is its own one line.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Every other Qt message is dropped, and the handler stays installed after this call
        // returns.
        if (type == QtFatalMsg)
            std::fprintf(stderr, "ordelin-tool: %s\n", qPrintable(text));
    });
    const QString shownLevel = QFile::decodeName(levelName);
    TLevelDocument doc;
    doc.Reset(16, 16, 4);
    QFile file(shownLevel);
    OpenRegularFile(file, levelName);
    // The metrics the level stores are kept for the tile set.
    const TTileMetrics metrics = ReadLevel(file, doc);
    file.close();

    const QRect map(0, 0, MapColumns, MapRows);
    const TLevelHeader& header = doc.Header();
    // The chosen cells are clipped to the MapColumns by MapRows map. For example --region
    // -5,-5,10,10 draws cells 0,0 to 4,4, a 5 x 5 region.
    const QRect cells = settings.region.value_or(QRect(0, 0, header.Width, header.Height));
    const QRect region = cells.intersected(map);
    // An empty region is a usage error when it came from --region. It is a TError on the level
    // when its stored size shows nothing, as with a width or height of 0.
    if (region.isEmpty()) {
        const QString text = QStringLiteral("%1,%2,%3,%4")
                                 .arg(cells.x())
                                 .arg(cells.y())
                                 .arg(cells.width())
                                 .arg(cells.height());
        if (settings.region)
            throw TUsageError("the region " + text.toStdString() +
                              " lies wholly outside the map of 1024 x 1024 cells");
        throw TError(QStringLiteral("%1 stores a size of %2 x %3 cells, which shows none")
                         .arg(shownLevel)
                         .arg(header.Width)
                         .arg(header.Height));
    }

    // Number images are text, and fonts need the application object; it needs no display, and
    // a picture without objects needs none of it.
    std::unique_ptr<QGuiApplication> application;
    // The application is made only when objects will be drawn and no Qt application exists yet.
    // The static arguments outlive it, and unique_ptr destroys it when this call returns.
    if (settings.objects && doc.ObjectListCount() > 0 && !QCoreApplication::instance()) {
        static char name[] = "ordelin-tool", platform[] = "-platform", offscreen[] = "offscreen";
        static char* argv[] = {name, platform, offscreen, nullptr};
        static int argc = 3;
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    TTileSet tiles;
    tiles.setMetrics(metrics);
    const QString tileBitmap = settings.tiles.isNull() ? doc.TileBitmapFileName() : settings.tiles;
    // A --tiles name is never empty, so this only fires when the level names no bitmap.
    if (tileBitmap.isEmpty())
        throw TError(
            QStringLiteral("%1 names no tile bitmap; give one with --tiles").arg(shownLevel));
    // Names the level holds are looked for beside it too; those given with the options, as
    // they stand.
    try {
        tiles.LoadTileBitmap(settings.tiles.isNull()
                                 ? ResolveLevelPath(tileBitmap, FileNameText(levelName))
                                 : tileBitmap);
    } catch (const TError& error) {
        // The error names the bitmap as the level or option wrote it, not the resolved path.
        failNaming(tileBitmap, error);
    }

    TObjectCatalogue catalogue;
    TObjectImages images(catalogue, tiles);
    // The level's folder by its bytes, which the shown name may have lost.
    const QString levelText = FileNameText(levelName);
    // The callback holds levelText by reference, and it lives only for this call.
    images.setLevelFileName([&levelText] { return levelText; });
    if (settings.objects) {
        const QString catalogueName =
            settings.catalogue.isNull() ? doc.ObjectFileName() : settings.catalogue;
        try {
            catalogue.Load(settings.catalogue.isNull()
                               ? ResolveLevelPath(catalogueName, FileNameText(levelName))
                               : catalogueName);
        } catch (const TError& error) {
            failNaming(catalogueName, error);
        }
        const TTileMetrics m = tiles.metrics();
        // The limit is the region's right and bottom edges in level pixels. With region 0,0,10,8
        // and 32 x 32 tiles, objects at x up to 320 and y up to 256 have their pictures read.
        readPictures(doc, catalogue, images,
                     QPoint((region.x() + region.width()) * m.TileWidth,
                            (region.y() + region.height()) * m.TileHeight));
    }

    TLevelPicture::Options pictureOptions;
    pictureOptions.zoom = settings.zoom;
    pictureOptions.grid = settings.grid;
    pictureOptions.objects = settings.objects;
    TLevelPicture picture({doc, tiles, images}, region, pictureOptions);
    // With an empty painter the whole picture goes to writePicturePng.
    if (!painter) {
        writePicturePng(picture, pictureName, QFile::decodeName(pictureName));
        return;
    }
    // The painter gets the region, zoom and metrics, so pixelOf can map level pixels into the
    // picture.
    const TPictureGeometry geometry{region, settings.zoom, tiles.metrics()};
    TSafeSaveFile out(pictureName, QFile::decodeName(pictureName));
    TPngWriter png(picture.size(),
                   [&out](const char* data, qsizetype size) { out.write(data, size); });
    // Bands are drawn, painted over and appended as rows in band order.
    for (int k = 0; k < picture.bandCount(); ++k) {
        QImage band = picture.drawBand(k);
        painter(band, picture.bandTop(k), geometry);
        png.writeRows(band);
    }
    png.finish();
    // The commit comes only after finish, so an exception from any band or the painter commits
    // nothing.
    out.commit();
}
