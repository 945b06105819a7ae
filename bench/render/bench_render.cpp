// ordelin-tool render against Tiled's tmxrasterizer on the same maps, both writing a PNG, in one
// run: the tool's whole run and the drawing alone, as ratios against the rasterizer's run on the
// map that export-tmx wrote; the tool's peak memory for a picture of 16,384 x 16,384 pixels; and
// the PNG encoders measured on one picture.

#include "LevelDocument.h"
#include "LevelFile.h"
#include "LevelPicture.h"
#include "ObjectCatalogue.h"
#include "ObjectImage.h"
#include "PairedRatio.h"
#include "PngWriter.h"
#include "SafeSaveFile.h"
#include "TileSet.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// posix_spawn passes this environment to the child, so it also carries the QT_QPA_PLATFORM set at
// the start of main.
extern char** environ;

namespace {

// At 16 pixels a cell, the 1024-cell map is 16,384 pixels across.
constexpr int Tile = 16;

// Every cell set, to tiles in no order.
void writeLevel(const QString& fileName, int cells)
{
    TLevelDocument doc;
    doc.Reset(Tile, Tile, 4);
    // The seed is the map's size, so each size gets the same tiles on every run. Tiles 1 to 255
    // leave no cell empty.
    QRandomGenerator random(cells);
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
            doc.SetCell(x, y, std::uint8_t(1 + random.bounded(255)));
    // The name is relative. main copies tiles.bmp into the temporary current folder, so the tool
    // and the rasterizer both find it there.
    doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
    TSafeSaveFile file(fileName);
    WriteLevelData(doc, {Tile, Tile, 4}, file);
    file.commit();
}

bool run(const QString& program, const QStringList& args)
{
    QProcess process;
    // Waiting without a time limit; a program that fails to start, crashes or exits non-zero
    // counts as a failed run.
    process.start(program, args);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The largest resident size of a program's run, in bytes; -1 when it failed.
qint64 peakMemory(const QByteArray& program, const QList<QByteArray>& args)
{
    // posix_spawn wants a null-ended array of char pointers. The QByteArrays outlive the call, so
    // the pointers stay valid until the child is spawned.
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& arg : args)
        argv.push_back(const_cast<char*>(arg.constData()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must be a path to the executable.
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    struct rusage usage = {};
    // wait4 returns the resource use of this child alone. A signal or a non-zero exit is reported
    // as -1.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // On Linux ru_maxrss is in kilobytes.
    return qint64(usage.ru_maxrss) * 1024;
}

bool report(const char* what, double ratio, double bound, double ms, double baselineMs)
{
    const bool ok = ratio <= bound;
    std::printf("%-52s %6.3f x  (bound %.2f x)  %s   [%9.1f ms / %9.1f ms]\n", what, ratio, bound,
                ok ? "ok" : "MISSED", ms, baselineMs);
    return ok;
}

// A level of the tool's own, read back as the tool reads it, for the drawing alone.
struct Level
{
    TLevelDocument doc;
    TObjectCatalogue catalogue;
    TTileSet tiles;
    // images is declared after catalogue and tiles, so both exist when it is built from them.
    TObjectImages images{catalogue, tiles};

    explicit Level(const QString& fileName)
    {
        doc.Reset(Tile, Tile, 4);
        QFile file(fileName);
        file.open(QIODevice::ReadOnly);
        // ReadLevel returns the tile metrics the tile set needs before it loads the bitmap named
        // in the level.
        tiles.setMetrics(ReadLevel(file, doc));
        tiles.LoadTileBitmap(doc.TileBitmapFileName());
    }
    void drawAll(QRect cells, TZoom zoom)
    {
        TLevelPicture::Options options;
        options.zoom = zoom;
        TLevelPicture picture({doc, tiles, images}, cells, options);
        // Every band is drawn and nothing is kept or encoded, so this times the drawing alone.
        for (int k = 0; k < picture.bandCount(); ++k)
            picture.drawBand(k);
    }
};

// Encoders on one picture: the time, the file's size and what each holds while it writes.
void measureEncoders(const QImage& picture)
{
    std::printf("PNG encoders on one %d x %d picture of tiles:\n", picture.width(),
                picture.height());
    struct SpngCase
    {
        const char* name;
        TPngWriter::Settings settings;
    };
    // The second setting is a set of libspng filter-choice flags: 8 none, 16 sub, 32 up, 64
    // average, 128 Paeth.
    const SpngCase spngCases[] = {
        {"libspng, level 1, filter up (used)", {1, 32}},
        {"libspng, level 1, filter sub", {1, 16}},
        {"libspng, level 1, no filter", {1, 8}},
        {"libspng, level 1, the better of up and sub", {1, 16 | 32}},
        {"libspng, level 1, the best filter per row", {1, 8 | 16 | 32 | 64 | 128}},
        {"libspng, level 6, the best filter per row", {6, 8 | 16 | 32 | 64 | 128}},
    };
    for (const SpngCase& c : spngCases) {
        qint64 bytes = 0;
        const qint64 ns = nanoseconds([&] {
            TPngWriter png(
                picture.size(), [&](const char*, qsizetype size) { bytes += size; }, c.settings);
            const int band = 256;
            // The 4,096-row picture from main goes in as 16 bands of 256 rows. The last band is
            // cut short when the height is not a multiple of 256.
            for (int y = 0; y < picture.height(); y += band)
                png.writeRows(
                    picture.copy(0, y, picture.width(), std::min(band, picture.height() - y)));
            png.finish();
        });
        std::printf("  %-44s %8.1f ms  %7.2f MB  holds a band of rows\n", c.name, ns / 1e6,
                    bytes / 1e6);
    }
    // Qt's compression is a percentage of zlib's levels: 12 is level 1.
    for (int compression : {12, -1}) {
        // The buffer holds the whole file, so its size afterwards is the encoded size.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const qint64 ns = nanoseconds([&] {
            QImageWriter writer(&buffer, "png");
            writer.setCompression(compression);
            writer.write(picture);
        });
        const char* name =
            compression < 0 ? "Qt's writer, its default level" : "Qt's writer, level 1";
        std::printf("  %-44s %8.1f ms  %7.2f MB  holds the whole picture\n", name, ns / 1e6,
                    buffer.size() / 1e6);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication exists so that no display is needed. The spawned tool inherits it
    // too.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString tool = QStringLiteral(ORDELIN_TOOL);
    const QString rasterizer = QStandardPaths::findExecutable(QStringLiteral("tmxrasterizer"));
    if (rasterizer.isEmpty()) {
        std::printf("tmxrasterizer is not installed (scripts/install-deps --peer installs it)\n");
        return 1;
    }
    QTemporaryDir dir;
    // The relative names used below (the levels, TMX files, PNGs and tiles.bmp) all land in the
    // temporary folder and go with it.
    QDir::setCurrent(dir.path());
    // The example's tiles: flat colours and digits, as pixel art is drawn.
    QFile::copy(QStringLiteral(ORDELIN_SOURCE_DIR "/examples/tiles.bmp"),
                QStringLiteral("tiles.bmp"));
    bool ok = true;

    struct Map
    {
        int cells;
        const char* scale;
        const char* peerScale;
        int runs;
    };
    // Each entry holds the cells per side, the tool's scale, the same scale as the rasterizer
    // writes it, and the runs. At 1/4, the 1024-cell map becomes a 4,096-pixel picture.
    const Map maps[] = {{64, "1", "1", 5}, {256, "1", "1", 3}, {1024, "1/4", "0.25", 1}};
    std::printf("each figure against tmxrasterizer writing the same map's PNG, in one run\n");
    for (const Map& map : maps) {
        const QString level = QStringLiteral("map%1.lev").arg(map.cells);
        const QString tmx = QStringLiteral("map%1.tmx").arg(map.cells);
        writeLevel(level, map.cells);
        // export-tmx writes the TMX the rasterizer reads, so both programs draw the same cells.
        if (!run(tool, {"export-tmx", level, tmx})) {
            std::printf("export-tmx failed for %s\n", qPrintable(level));
            return 1;
        }
        Level drawn(level);
        const TZoom zoom = *TZoom::parse(QString::fromLatin1(map.scale));
        // The three in turn, the order turning each time, as pairedRatio does for two.
        std::vector<double> tool_, drawing, peer, toolRatios, drawingRatios;
        bool ran = true;
        for (int i = 0; i < map.runs; ++i) {
            double t[3] = {};
            for (int k = 0; k < 3; ++k) {
                // The starting member moves one place each round. Round 0 runs tool, drawing,
                // rasterizer; round 1 runs drawing, rasterizer, tool; round 2 runs rasterizer,
                // tool, drawing.
                const int which = (k + i) % 3;
                if (which == 0)
                    t[0] = double(nanoseconds([&] {
                        ran &= run(tool, {"render", "--scale", map.scale, level, "ours.png"});
                    }));
                else if (which == 1)
                    t[1] = double(nanoseconds(
                        [&] { drawn.drawAll(QRect(0, 0, map.cells, map.cells), zoom); }));
                else
                    t[2] = double(nanoseconds([&] {
                        ran &= run(rasterizer, {"--scale", map.peerScale, tmx, "peer.png"});
                    }));
            }
            tool_.push_back(t[0]);
            drawing.push_back(t[1]);
            peer.push_back(t[2]);
            // Each ratio pairs times from the same round, and the median is taken of the ratios,
            // not of the raw times.
            toolRatios.push_back(t[0] / t[2]);
            drawingRatios.push_back(t[1] / t[2]);
        }
        // A failed run leaves its times meaningless, so the benchmark stops.
        if (!ran) {
            std::printf("a run of the tool or the rasterizer failed for %s\n", qPrintable(level));
            return 1;
        }
        const QByteArray name = QStringLiteral("%1 x %1 cells at %2")
                                    .arg(map.cells)
                                    .arg(QString::fromLatin1(map.scale))
                                    .toUtf8();
        ok &= report((name + ": render, PNG written").constData(), median(toolRatios), 0.5,
                     median(tool_) / 1e6, median(peer) / 1e6);
        ok &= report((name + ": drawing alone").constData(), median(drawingRatios), 0.3,
                     median(drawing) / 1e6, median(peer) / 1e6);
    }

    // No --scale is given, so the 1024-cell map is drawn at full size, 16,384 pixels square.
    const qint64 peak = peakMemory(QFile::encodeName(tool), {"render", "map1024.lev", "big.png"});
    // 256 << 20 is 268,435,456 bytes. A 16,384-pixel-square RGB32 picture alone takes 1 GiB, four
    // times this bound.
    const qint64 bound = qint64(256) << 20;
    std::printf("peak memory, render of 1024 x 1024 cells at 1 (16384 x 16384 pixels): %.1f MiB "
                "(bound 256 MiB)  %s\n",
                peak / 1048576.0, peak >= 0 && peak <= bound ? "ok" : "MISSED");
    // A failed run returns -1, which fails the check on the peak >= 0 test.
    ok &= peak >= 0 && peak <= bound;

    Level sample(QStringLiteral("map256.lev"));
    // 256 cells of 16 pixels give a 4,096 x 4,096 picture, drawn once and then shared by every
    // encoder.
    QImage picture(256 * Tile, 256 * Tile, QImage::Format_RGB32);
    TLevelRenderer().draw(picture, {sample.doc, sample.tiles, sample.images}, {{0, 0}, 256, 256},
                          {});
    measureEncoders(picture);
    return ok ? 0 : 1;
}
