// The catalogue reader on any bytes: what it accepts is written as the records it read, and the
// file written reads back as the same catalogue.
#include "Error.h"
#include "FuzzFiles.h"
#include "ObjectCatalogue.h"
#include "RegularFile.h"
#include "SafeSaveFile.h"

#include <cstdio>
#include <cstring>

namespace {

bool load(const QString& path, TObjectCatalogue& catalogue)
{
    QFile file(path);
    OpenRegularFile(file);
    try {
        catalogue.LoadFrom(file);
        return true;
    } catch (const EReadError&) {
        return false;
    }
}

void save(const TObjectCatalogue& catalogue, const QString& path)
{
    TSafeSaveFile file(path);
    catalogue.SaveTo(file);
    file.commit();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzzPath("input.lbj");
    const QString written = fuzzPath("written.lbj");
    const QString again = fuzzPath("again.lbj");
    putFile(input, data, size);

    TObjectCatalogue first;
    if (!load(input, first))
        return 0;
    save(first, written);
    // Records are carried as they stand: the file written is the part of the input read.
    const QByteArray bytes = fileBytes(written);
    FUZZ_CHECK(bytes.size() == 2 + 76 * first.Count());
    FUZZ_CHECK(std::memcmp(bytes.constData(), data, std::size_t(bytes.size())) == 0);

    TObjectCatalogue second;
    FUZZ_CHECK(load(written, second));
    FUZZ_CHECK(second.Count() == first.Count());
    for (int i = 0; i < first.Count(); ++i)
        FUZZ_CHECK(std::memcmp(&second.ObjectAt(i), &first.ObjectAt(i), sizeof(TObjectInfo)) == 0);
    save(second, again);
    FUZZ_CHECK(fileBytes(again) == bytes);
    return 0;
}
