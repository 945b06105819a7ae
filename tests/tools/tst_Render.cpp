// ordelin-tool render, run as a user runs it, against the editor's level view for the same cells.
#include "LevelFile.h"
#include "SafeSaveFile.h"
#include "SurfaceFixture.h"
#include "ToolRun.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Tile = 16;

// A level of 40 x 30 stored cells (fixed) that names its tile bitmap and catalogue, with objects of
// a picture, of a number image and of types the catalogue does not know, some across the edges of
// the regions drawn; and cells set near the map's far corner.
void writeScene(const QString& folder)
{
    TLevelDocument doc;
    doc.Reset(Tile, Tile, 4);
    // Each stored cell gets a value from 1 to 255, never 0, and neighbours differ: cell (2,1) gets
    // 1 + (14 + 13) % 255 = 28.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            doc.SetCell(x, y, std::uint8_t(1 + (x * 7 + y * 13) % 255));
    // These cells fill the map's far corner. The region row "across the map's edge" expects 6 x 4
    // cells from 1018,1020, so the map ends at column and row 1024. Values wrap in the byte: cell
    // (1018,1020) gets 2038 % 256 = 246.
    for (int y = 1000; y < MapRows; ++y)
        for (int x = 1000; x < MapColumns; ++x)
            doc.SetCell(x, y, std::uint8_t(x + y));
    // Fixed sides, so that the cells at the far corner leave the stored size alone.
    doc.editHeader([](TLevelHeader& header) {
        header.FixedWidth = header.FixedHeight = 1;
        // 40 x 30 is the "stored" rectangle that the rows without a region expect the picture to
        // show, 640 x 480 pixels at scale 1.
        header.Width = 40;
        header.Height = 30;
    });
    doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
    doc.setObjectFileName(QStringLiteral("objects.lbj"));
    // The last two numbers are pixel positions. Type 2 at 630,470 lies across the stored area's
    // far edge of 640,480. The object at 16370,16375 sits near 1024 * 16 = 16384. Type 9 is in no
    // catalogue. Type 5 at -6,300 lies in cell row 300 / 16 = 18, left of column 0.
    const QList<TLevelObject> objects = {{1, 0, 3, 5},     {2, 0, 70, 40},   {9, 0, 150, 100},
                                         {1, 0, 250, 180}, {2, 0, 630, 470}, {1, 0, 16370, 16375},
                                         {5, 0, -6, 300}};
    for (const TLevelObject& object : objects)
        doc.AppendObject(object);
    TSafeSaveFile level(folder + "/level.lev");
    WriteLevelData(doc, {Tile, Tile, 4}, level);
    level.commit();

    // The picture is 20 x 12, the size the catalogue gives type 1. Its pixel (2,2) is qRgb(226,
    // 48, 200), which fromAnotherFolder looks for.
    QImage picture(20, 12, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(240 - x * 7, 30 + y * 9, 200));
    picture.save(folder + "/picture.bmp", "BMP");
    numberedTiles(Tile, Tile).save(folder + "/tiles.bmp", "BMP");
    // A horizontally mirrored copy of the tiles, so a render with --tiles other.bmp differs from
    // the default wherever a tile is not symmetric.
    numberedTiles(Tile, Tile).mirrored(true, false).save(folder + "/other.bmp", "BMP");
    TObjectCatalogue catalogue;
    addObjectInfo(catalogue, objectInfo(1, "picture", 20, 12, "picture.bmp"));
    addObjectInfo(catalogue, objectInfo(2, "number", 30, 14));
    catalogue.Save(folder + "/objects.lbj");
    // The same with a picture that is not there, for the objects of type 5.
    addObjectInfo(catalogue, objectInfo(5, "gone", 10, 10, "gone.bmp"));
    // gone.lbj therefore holds types 1, 2 and 5, while objects.lbj holds only 1 and 2.
    catalogue.Save(folder + "/gone.lbj");
}

// Gives a rectangle of cells in the x,y,width,height form that --region takes, e.g. QRect(5, 4,
// 13, 9) becomes "5,4,13,9".
QString regionText(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Runs the tool as a user would, through runTool in the scene's folder. Its pictures, exit codes
// and messages are checked, and for render the pictures are compared with what the editor's own
// view paints.
class RenderToolTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void matchesTheView_data();
    void matchesTheView();
    void unreadableFilesAreRefused_data();
    void unreadableFilesAreRefused();
    void wrongUsage_data();
    void wrongUsage();
    void fromAnotherFolder_data();
    void fromAnotherFolder();
    void exportTmxFromAnotherFolder();
    void pictureNamedByBytes();

private:
    // Holds the scene written once by initTestCase, which every test reads. QTemporaryDir removes
    // it when the test object goes.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

// The current folder is moved to the scene, so that the relative names the level holds
// ("tiles.bmp", "objects.lbj") resolve when matchesTheView loads them into the fixture.
void RenderToolTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    writeScene(m_dir.path());
}

// The loops give 12 rows over the whole stored area, three scales times grid on or off times
// objects on or off. "0.25" checks that the decimal form of a quarter is taken too.
void RenderToolTest::matchesTheView_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("objects");
    QTest::addColumn<QRect>("region"); // empty: the default
    QTest::addColumn<QRect>("cells");  // the cells the picture shows
    QTest::addColumn<QString>("tiles");
    const QRect stored(0, 0, 40, 30);
    for (const char* scale : {"1/4", "1", "2"})
        for (bool grid : {false, true})
            for (bool objects : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1%2%3").arg(scale, grid ? ", grid" : "",
                                                                      objects ? ", objects" : "")))
                    << scale << grid << objects << QRect() << stored << QString();
    QTest::newRow("0.25, a region inside")
        << "0.25" << true << true << QRect(5, 4, 13, 9) << QRect(5, 4, 13, 9) << QString();
    QTest::newRow("a region across the map's edge")
        << "1" << true << true << QRect(1018, 1020, 10, 10) << QRect(1018, 1020, 6, 4) << QString();
    // Cells -3..4 by -2..4 are cut to the map's 0..4 by 0..4, a region of 5 x 5.
    QTest::newRow("2, a region across the map's top left corner")
        << "2" << false << true << QRect(-3, -2, 8, 7) << QRect(0, 0, 5, 5) << QString();
    QTest::newRow("other tiles") << "1" << false << true << QRect() << stored << "other.bmp";
}

void RenderToolTest::matchesTheView()
{
    QFETCH(QString, scale);
    QFETCH(bool, grid);
    QFETCH(bool, objects);
    QFETCH(QRect, region);
    QFETCH(QRect, cells);
    QFETCH(QString, tiles);
    QStringList args = {"render", "--scale", scale};
    if (grid)
        args << "--grid";
    if (!objects)
        args << "--no-objects";
    if (!region.isEmpty())
        args << QStringLiteral("--region=%1").arg(regionText(region));
    if (!tiles.isEmpty())
        args << "--tiles" << tiles;
    const QString png = path("render.png");
    // Removing the PNG first keeps a picture from an earlier row from passing the checks below.
    QFile::remove(png);
    args << "level.lev" << png;
    const TToolRun run = runTool(args, m_dir.path());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A successful render writes nothing to stderr.
    QVERIFY(run.err.isEmpty());
    const QImage drawn(png);
    QVERIFY(!drawn.isNull());

    // The editor's view, scrolled to the cells and just as large.
    const TZoom zoom = *TZoom::parse(scale);
    // The size is the difference of the converted far and near pixel edges rather than the
    // converted width, so it follows whatever rounding toView does at each edge. The edges are in
    // 64 bits.
    const QSize size(int(zoom.toView(qint64(cells.right() + 1) * Tile) -
                         zoom.toView(qint64(cells.left()) * Tile)),
                     int(zoom.toView(qint64(cells.bottom() + 1) * Tile) -
                         zoom.toView(qint64(cells.top()) * Tile)));
    QCOMPARE(drawn.size(), size);
    // The unzoomed size of the cells, e.g. 40 x 30 cells give a 640 x 480 surface.
    const QSize scaleOne = cells.size() * Tile;
    SurfaceFixture f(scaleOne);
    QFile level(path("level.lev"));
    QVERIFY(level.open(QIODevice::ReadOnly));
    ReadLevel(level, f.document);
    f.tiles().LoadTileBitmap(tiles.isEmpty() ? f.document.TileBitmapFileName() : tiles);
    f.document.loadCatalogue(f.document.ObjectFileName());
    // The menu clicks match the tool's flags: the grid is turned on as --grid does, and objects
    // are turned off as --no-objects does.
    if (grid)
        f.editor->ViewGridClick();
    if (!objects)
        f.editor->ViewLevelObjectClick();
    // The fixture's bottom bar takes the first column and its right bar the first row.
    f.bottom->setValue(cells.x());
    f.right->setValue(cells.y());
    f.editor->PaintBoxPaint();
    // The scroll may stop short of the asked cells. Only where both positions match does the
    // painted surface show the same cells as the picture.
    const bool viewReaches = f.state().ScrollX == cells.x() && f.state().ScrollY == cells.y();
    if (zoom == TZoom() && viewReaches) {
        // The PNG may load in another pixel format, so it is brought to RGB32 before the pixels
        // are compared.
        QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32), f.surface());
        return;
    }
    // Zoomed, or at cells the scroll bars cannot reach: the view's own renderer for the cells.
    QImage expected(size, QImage::Format_RGB32);
    TRenderOptions options;
    options.zoom = zoom;
    options.objects = objects;
    if (grid)
        options.grid = TGridLines{size.width(), size.height(), Tile, Tile};
    f.editor->view().renderer().draw(expected, {f.document, f.tiles(), f.editor->objectImages()},
                                     {cells.topLeft(), cells.width(), cells.height()}, options);
    QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32), expected);
}

void RenderToolTest::unreadableFilesAreRefused_data()
{
    QTest::addColumn<QStringList>("args");
    // The name the one-line error must contain.
    QTest::addColumn<QString>("named"); // empty: rendered
    QTest::newRow("a missing picture in the picture")
        << QStringList({"--catalogue", "gone.lbj", "--region", "0,15,5,5"}) << "gone.bmp";
    QTest::newRow("a missing picture left of the region, where it is looked at")
        << QStringList({"--catalogue", "gone.lbj", "--region", "2,18,5,5"}) << "gone.bmp";
    QTest::newRow("a missing picture below the region, never looked at")
        << QStringList({"--catalogue", "gone.lbj", "--region", "0,0,5,5"}) << QString();
    QTest::newRow("a missing picture and no objects")
        << QStringList({"--catalogue", "gone.lbj", "--no-objects"}) << QString();
    QTest::newRow("a picture that is no bitmap")
        << QStringList({"--catalogue", "bad.lbj"}) << "notapicture.bmp";
    QTest::newRow("a missing tile bitmap")
        << QStringList({"--tiles", "absent.bmp"}) << "absent.bmp";
    QTest::newRow("a tile bitmap that is no bitmap")
        << QStringList({"--tiles", "notapicture.bmp"}) << "notapicture.bmp";
    QTest::newRow("a missing catalogue")
        << QStringList({"--catalogue", "absent.lbj"}) << "absent.lbj";
}

void RenderToolTest::unreadableFilesAreRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    // The file starts with "BM" but holds no bitmap. bad.lbj names it as the picture of type 1.
    QVERIFY(writeFileBytes(path("notapicture.bmp"), "BM but not a bitmap"));
    TObjectCatalogue bad;
    addObjectInfo(bad, objectInfo(1, "broken", 20, 12, "notapicture.bmp"));
    bad.Save(path("bad.lbj"));
    const QString png = path("kept.png");
    // The output is filled beforehand, so that a refused run can be shown to leave an existing
    // file as it was.
    QVERIFY(writeFileBytes(png, "earlier"));
    const TToolRun run =
        runTool(QStringList({"render"}) + args + QStringList({"level.lev", png}), m_dir.path());
    if (named.isEmpty()) {
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(!QImage(png).isNull());
        return;
    }
    // Unreadable files give exit code 1. Wrong usage gives 2.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("ordelin-tool: ") && run.err.count('\n') == 1 &&
                 run.err.endsWith('\n') && run.err.contains(named.toUtf8()),
             run.err.constData());
    QCOMPARE(fileBytes(png), QByteArray("earlier"));
}

void RenderToolTest::wrongUsage_data()
{
    QTest::addColumn<QStringList>("args");
    // A part of the usage message that must appear.
    QTest::addColumn<QByteArray>("told");
    const QStringList files = {"level.lev", "out.png"};
    QTest::newRow("a scale that is no zoom step")
        << (QStringList({"render", "--scale", "3"}) + files) << QByteArray("--scale takes one of");
    QTest::newRow("a scale past 8") << (QStringList({"render", "--scale=16"}) + files)
                                    << QByteArray("1/16, 1/8, 1/4, 1/2, 1, 2, 4, 8");
    QTest::newRow("a region of three numbers")
        << (QStringList({"render", "--region", "1,2,3"}) + files) << QByteArray("--region");
    QTest::newRow("an empty region")
        << (QStringList({"render", "--region", "1,2,0,4"}) + files) << QByteArray("--region");
    QTest::newRow("a region wholly outside the map")
        << (QStringList({"render", "--region", "1024,0,5,5"}) + files)
        << QByteArray("wholly outside the map");
    QTest::newRow("a region wholly above the map")
        << (QStringList({"render", "--region", "0,-9,5,9"}) + files)
        << QByteArray("wholly outside the map");
    QTest::newRow("an option without its value")
        << QStringList({"render", "level.lev", "out.png", "--tiles"}) << QByteArray("--tiles");
    QTest::newRow("a flag with a value")
        << (QStringList({"render", "--grid=yes"}) + files) << QByteArray("--grid");
    QTest::newRow("a render option of another command")
        << QStringList({"resave", "--grid", "level.lev", "out.lev"})
        << QByteArray("--grid is an option of render");
    QTest::newRow("one file") << QStringList({"render", "level.lev"})
                              << QByteArray("render takes 2 file names");
    QTest::newRow("no level") << QStringList({"render", "objects.lbj", "out.png"})
                              << QByteArray("render reads a .lev file");
}

void RenderToolTest::wrongUsage()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, told);
    QFile::remove(path("out.png"));
    const TToolRun run = runTool(args, m_dir.path());
    // Beyond the message and exit code, no output file may be made.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(told), run.err.constData());
    QVERIFY(!QFile::exists(path("out.png")));
}

void RenderToolTest::fromAnotherFolder_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("relative") << "../level.lev" << QStringList{} << 0;
    QTest::newRow("absolute") << path("level.lev") << QStringList{} << 0;
    QTest::newRow("a region of objects")
        << "../level.lev" << QStringList{"--region=0,0,20,15"} << 0;
    // A name given as an option is the user's, read from the current folder as it stands.
    QTest::newRow("--tiles") << "../level.lev" << QStringList{"--tiles", "other.bmp"} << 1;
}

// Run in another folder, the level's relative names (tile bitmap, catalogue, the catalogue's
// pictures) are found beside the level: the same picture as from the level's own folder.
void RenderToolTest::fromAnotherFolder()
{
    QFETCH(QString, level);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    // mkpath also succeeds when the folder exists, as it does from the second row on and in
    // exportTmxFromAnotherFolder.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("elsewhere")));
    const QString here = path("here.png");
    const QString there = path("there.png");
    QFile::remove(here);
    QFile::remove(there);
    const TToolRun own =
        runTool(QStringList{"render"} + options + QStringList{"level.lev", here}, m_dir.path());
    // The run from the level's folder must succeed on the rows that expect success.
    QVERIFY2(own.exitCode == 0 || exitCode != 0, own.err.constData());
    const TToolRun run =
        runTool(QStringList{"render"} + options + QStringList{level, there}, path("elsewhere"));
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode != 0) {
        QVERIFY2(run.err.contains("other.bmp"), run.err.constData());
        QVERIFY(!QFile::exists(there));
        return;
    }
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QCOMPARE(QImage(there), QImage(here));
    // The objects' picture is drawn, not a number in its place.
    const QImage drawn(there);
    // The type 1 object sits at pixel 3,5, so the picture's pixel (2,2) lands at 5,7 of the
    // render.
    QCOMPARE(drawn.pixel(3 + 2, 5 + 2), qRgb(240 - 2 * 7, 30 + 2 * 9, 200));
}

// export-tmx reads the catalogue the level names; from another folder too.
void RenderToolTest::exportTmxFromAnotherFolder()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("elsewhere")));
    const QString here = path("here.tmx");
    const TToolRun own = runTool({"export-tmx", "level.lev", here}, m_dir.path());
    QVERIFY2(own.exitCode == 0, own.err.constData());
    // Both TMX files are written into the scene folder, beside the level, so the relative names
    // inside them must come out byte for byte the same.
    const TToolRun run = runTool({"export-tmx", "../level.lev", "../here2.tmx"}, path("elsewhere"));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The map's names are relative to the map, which lies beside the level in both runs.
    QCOMPARE(fileBytes(path("here2.tmx")), fileBytes(here));
}

// A catalogue's picture name whose bytes are no UTF-8 names its file.
void RenderToolTest::pictureNamedByBytes()
{
    // The name holds the byte 0xE9, which alone is no UTF-8. The file is made with POSIX open on
    // the raw bytes, and its contents are copied from picture.bmp.
    const QByteArray picture = QFile::encodeName(m_dir.path()) + "/p\xe9.bmp";
    QFile out;
    const int fd = ::open(picture.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    // AutoCloseHandle hands the descriptor to the QFile, which closes it.
    QVERIFY(out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    QVERIFY(out.write(fileBytes(path("picture.bmp"))) > 0);
    out.close();
    TObjectCatalogue catalogue;
    // bytes.lbj differs from objects.lbj only in this picture name, so its render must match the
    // default one.
    addObjectInfo(catalogue, objectInfo(1, "picture", 20, 12, "p\xe9.bmp"));
    addObjectInfo(catalogue, objectInfo(2, "number", 30, 14));
    catalogue.Save(path("bytes.lbj"));
    QFile::remove(path("own.png"));
    QFile::remove(path("bytes.png"));
    const TToolRun own = runTool({"render", "level.lev", "own.png"}, m_dir.path());
    QVERIFY2(own.exitCode == 0, own.err.constData());
    const TToolRun run =
        runTool({"render", "--catalogue", "bytes.lbj", "level.lev", "bytes.png"}, m_dir.path());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(QImage(path("bytes.png")), QImage(path("own.png")));
}

// With QApplication included, QTEST_MAIN creates a QApplication, which the editor's widgets in the
// fixture need.
QTEST_MAIN(RenderToolTest)
#include "tst_Render.moc"
