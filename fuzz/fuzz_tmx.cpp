// The TMX reader on any bytes: a map it accepts makes a level, and that level's own map reads
// back as the same level.
#include "Error.h"
#include "FuzzFiles.h"
#include "HeaderFields.h"
#include "ObjectCatalogue.h"
#include "TmxFile.h"

#include <cstring>

namespace {

bool read(const QByteArray& tmx, TLevelDocument& doc, TTileMetrics& metrics)
{
    // Names in the map resolve in the fuzz folder, which holds no tileset files.
    try {
        metrics = LevelFromTmx(tmx, fuzzPath("input.tmx"), fuzzFolder().path(), doc);
        return true;
    } catch (const EReadError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TLevelDocument first;
    static TLevelDocument second;
    static const TObjectCatalogue noCatalogue;
    TTileMetrics metrics;
    if (!read(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), first,
              metrics))
        return 0;
    const int width = first.Header().Width;
    const int height = first.Header().Height;
    FUZZ_CHECK(width >= 0 && width <= MapColumns && height >= 0 && height <= MapRows);
    FUZZ_CHECK(first.Header().ObjectCount == first.ObjectListCount());

    const QString folder = fuzzFolder().path();
    const QByteArray again =
        LevelToTmx(first, metrics, HeaderSides(first), noCatalogue, folder, folder);
    TTileMetrics metricsBack;
    FUZZ_CHECK(read(again, second, metricsBack));
    FUZZ_CHECK(metricsBack == metrics);
    FUZZ_CHECK(std::memcmp(&second.Header(), &first.Header(), sizeof first.Header()) == 0);
    FUZZ_CHECK(second.TileBitmapFileName() == first.TileBitmapFileName());
    FUZZ_CHECK(second.ObjectFileName() == first.ObjectFileName());
    FUZZ_CHECK(second.ObjectListCount() == first.ObjectListCount());
    for (int i = 0; i < first.ObjectListCount(); ++i)
        FUZZ_CHECK(second.ObjectAt(i) == first.ObjectAt(i));
    FUZZ_CHECK(std::memcmp(second.Map().data(), first.Map().data(), TTileMap::ByteCount) == 0);
    return 0;
}
