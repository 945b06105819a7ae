#include "TileRows.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

// Both forms of the row copy against a plain pixel loop, for every tile width with moves of
// its own and one without, in each grid mode.
class TileRowsTest : public QObject
{
    Q_OBJECT
private slots:
    void matchesPixelLoop_data();
    void matchesPixelLoop();
};

void TileRowsTest::matchesPixelLoop_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("grid");
    for (int width : {4, 7, 8, 16, 24, 32})
        for (int grid = 0; grid < 3; ++grid)
            QTest::addRow("%d wide, grid %d", width, grid) << width << grid;
}

void TileRowsTest::matchesPixelLoop()
{
    QFETCH(int, width);
    QFETCH(int, grid);
    const TGridRow mode = TGridRow(grid);
    constexpr int Tiles = 16;
    constexpr int Count = 37;
    constexpr int Rows = 5;
    const qsizetype stride = qsizetype(width) * Tiles + 3; // tiles side by side, rows padded
    QRandomGenerator random(qHash(width) + uint(grid));
    std::vector<std::uint32_t> bitmap(std::size_t(stride * Rows));
    for (std::uint32_t& pixel : bitmap)
        pixel = 0xff000000u | (random.generate() & 0xffffffu);
    std::vector<const std::uint32_t*> sources(Count);
    for (const std::uint32_t*& source : sources)
        source = bitmap.data() + random.bounded(Tiles) * width;

    for (int row = 0; row < Rows; ++row) {
        const qsizetype offset = row * stride;
        // One pixel of slack on either side shows a move reaching past the row.
        std::vector<std::uint32_t> expected(std::size_t(Count * width + 2), 0x12345678u);
        for (int col = 0; col < Count; ++col)
            for (int x = 0; x < width; ++x) {
                const bool line =
                    mode == TGridRow::Whole || (mode == TGridRow::CellEdges && x == 0);
                expected[std::size_t(1 + col * width + x)] =
                    sources[std::size_t(col)][offset + x] | (line ? 0xff0000ffu : 0u);
            }
        for (auto copy : {copyTileRow, copyTileRowBaseline}) {
            std::vector<std::uint32_t> line(expected.size(), 0x12345678u);
            copy(line.data() + 1, sources.data(), offset, Count, width, mode);
            QCOMPARE(line, expected);
        }
    }
}

QTEST_GUILESS_MAIN(TileRowsTest)
#include "tst_TileRows.moc"
