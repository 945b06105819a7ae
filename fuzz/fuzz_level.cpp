// The level reader on any bytes: what it accepts is written, and the file written reads back as
// the same level and writes again byte for byte.
#include "Error.h"
#include "FuzzFiles.h"
#include "LevelFile.h"
#include "SafeSaveFile.h"

#include <cstdio>
#include <cstring>

namespace {

bool read(const QString& path, TLevelDocument& doc, TTileMetrics& metrics)
{
    doc.Reset(16, 16, 4);
    QFile file(path);
    OpenForReading(file);
    try {
        metrics = ReadLevel(file, doc);
        return true;
    } catch (const EReadError&) {
        return false;
    }
}

TLevelHeader write(const TLevelDocument& doc, const TTileMetrics& metrics, const QString& path)
{
    TSafeSaveFile file(path);
    const TLevelHeader header = WriteLevelData(doc, metrics, file);
    file.commit();
    return header;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TLevelDocument first;
    static TLevelDocument second;
    const QString input = fuzzPath("input.lev");
    const QString written = fuzzPath("written.lev");
    const QString again = fuzzPath("again.lev");
    putFile(input, data, size);

    TTileMetrics metrics;
    if (!read(input, first, metrics))
        return 0;
    // What was read is what the file holds, and a header is returned as it stands.
    FUZZ_CHECK(std::memcmp(&first.Header(), data, std::size_t(LevelHeaderSize)) == 0);
    FUZZ_CHECK(first.ObjectListCount() == first.Header().ObjectCount);

    // A name that fills its field leaves no room for its NUL: the writer refuses that, and only
    // that, before writing anything.
    const auto fills = [](const char* field) {
        return qstrnlen(field, LevelNameFieldSize) == LevelNameFieldSize;
    };
    if (fills(first.Header().TileBitmapFile) || fills(first.Header().ObjectFile)) {
        bool refused = false;
        try {
            write(first, metrics, written);
        } catch (const EWriteError&) {
            refused = true;
        }
        FUZZ_CHECK(refused);
        return 0;
    }
    const TLevelHeader header = write(first, metrics, written);
    TTileMetrics metricsBack;
    FUZZ_CHECK(read(written, second, metricsBack));
    FUZZ_CHECK(metricsBack == metrics);
    FUZZ_CHECK(std::memcmp(&second.Header(), &header, sizeof header) == 0);
    FUZZ_CHECK(second.TileBitmapFileName() == first.TileBitmapFileName());
    FUZZ_CHECK(second.ObjectFileName() == first.ObjectFileName());
    FUZZ_CHECK(second.ObjectListCount() == first.ObjectListCount());
    for (int i = 0; i < first.ObjectListCount(); ++i)
        FUZZ_CHECK(second.ObjectAt(i) == first.ObjectAt(i));
    // Cells outside the stored rectangle are 0 on both sides: those read lay within the file's
    // rectangle, which a fixed side keeps and a trimmed one covers.
    FUZZ_CHECK(std::memcmp(second.Map().data(), first.Map().data(), TTileMap::ByteCount) == 0);

    write(second, metricsBack, again);
    FUZZ_CHECK(fileBytes(again) == fileBytes(written));
    return 0;
}
