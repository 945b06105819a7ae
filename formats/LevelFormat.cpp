// The registered level formats: the level file, Tiled maps and JSON, each a thin layer over the
// code that reads and writes it.
#include "LevelFormat.h"

#include "Error.h"
#include "FileJson.h"
#include "FileNames.h"
#include "HeaderFields.h"
#include "ObjectCatalogue.h"
#include "RegularFile.h"
#include "SafeSaveFile.h"
#include "TmxFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <string>

namespace {

// All seven content flags; the native and TMX formats carry every one of them, and JSON carries
// all but NameFields.
constexpr TLevelContents everything = TLevelContent::Cells | TLevelContent::Objects |
                                      TLevelContent::HeaderBytes | TLevelContent::FixedSides |
                                      TLevelContent::TileMetrics | TLevelContent::Names |
                                      TLevelContent::NameFields;

void saveBytes(const TFileName& file, const QByteArray& bytes)
{
    // The bytes reach the file only through commit(); if write() throws, commit is never reached.
    TSafeSaveFile out(file.bytes, file.shown());
    out.write(bytes.constData(), bytes.size());
    out.commit();
}

TLevelExtent sidesOf(const TLevelDocument& doc, const TLevelFileContext& context)
{
    // A level being edited is written with StoredSides, taken from its cells; a file just read is
    // written with the width and height its header holds.
    return context.sidesAsSaved ? StoredSides(doc) : HeaderSides(doc);
}

class TNativeFormat : public TLevelFormat
{
public:
    QString name() const override { return QStringLiteral("Ordelin level"); }
    QStringList extensions() const override { return {QStringLiteral("lev")}; }
    TLevelContents carries() const override { return everything; }

    TTileMetrics read(const TFileName& file, const TLevelFileContext&,
                      TLevelDocument& doc) const override
    {
        // The QFile gets the decoded name for its messages, while OpenRegularFile is given the raw
        // bytes.
        QFile in;
        in.setFileName(file.shown());
        OpenRegularFile(in, file.bytes);
        // The reader fills a cleared level and takes the whole header from the file.
        const TLevelHeader& h = doc.Header();
        doc.Reset(h.TileWidth, h.TileHeight, h.TilesPerRow);
        return ReadLevel(in, doc);
    }

    void write(const TLevelDocument& doc, const TTileMetrics& metrics, const TFileName& file,
               const TLevelFileContext&) const override
    {
        // The context goes unused here: the level file always stores the sides as a save does.
        TSafeSaveFile out(file.bytes, file.shown());
        WriteLevelData(doc, metrics, out);
        out.commit();
    }
};

// Names in the level are resolved from the context's folder, names in the map from its own.
class TTmxFormat : public TLevelFormat
{
public:
    QString name() const override { return QStringLiteral("Tiled map"); }
    QStringList extensions() const override { return {QStringLiteral("tmx")}; }
    TLevelContents carries() const override { return everything; }
    bool showsObjectSizes() const override { return true; }

    TTileMetrics read(const TFileName& file, const TLevelFileContext& context,
                      TLevelDocument& doc) const override
    {
        const QString mapName = file.shown();
        QFile in(mapName);
        OpenRegularFile(in, file.bytes);
        const QByteArray tmx = in.readAll();
        // readAll() can return partial data on failure, so the device's error is checked before
        // the bytes are parsed.
        if (in.error() != QFileDevice::NoError)
            throw EReadError(
                QStringLiteral("Cannot read map %1: %2").arg(mapName, in.errorString()));
        return LevelFromTmx(tmx, mapName, context.namesFolder, doc);
    }

    void write(const TLevelDocument& doc, const TTileMetrics& metrics, const TFileName& file,
               const TLevelFileContext& context) const override
    {
        // This empty catalogue stands in when the context has none, so LevelToTmx always gets a
        // reference.
        static const TObjectCatalogue noCatalogue;
        const QByteArray tmx =
            LevelToTmx(doc, metrics, sidesOf(doc, context),
                       context.catalogue ? *context.catalogue : noCatalogue,
                       QFileInfo(file.shown()).absolutePath(), context.namesFolder);
        saveBytes(file, tmx);
    }
};

// The names are carried as bytes, never resolved; the name fields only as far as the names go.
class TJsonFormat : public TLevelFormat
{
public:
    QString name() const override { return QStringLiteral("JSON level"); }
    QStringList extensions() const override { return {QStringLiteral("json")}; }
    TLevelContents carries() const override
    {
        // With NameFields removed, bytes behind a name's end in its 128-byte field are not
        // carried.
        return everything & ~TLevelContents(TLevelContent::NameFields);
    }

    TTileMetrics read(const TFileName& file, const TLevelFileContext&,
                      TLevelDocument& doc) const override
    {
        const Json json = ReadJsonFile(file.bytes);
        // Schema errors are turned into EReadError naming the file; open and parse errors from
        // ReadJsonFile pass through unchanged.
        try {
            return LevelFromJson(json, doc);
        } catch (const TSchemaError& e) {
            throw EReadError(QStringLiteral("%1 does not fit the schema: %2")
                                 .arg(file.shown(), QString::fromUtf8(e.what())));
        }
    }

    void write(const TLevelDocument& doc, const TTileMetrics& metrics, const TFileName& file,
               const TLevelFileContext& context) const override
    {
        // Passing true makes the output include the rows of cells.
        const std::string text = FormatJson(LevelToJson(doc, metrics, sidesOf(doc, context), true));
        saveBytes(file, QByteArray::fromStdString(text));
    }
};

} // namespace

TFileName TFileName::fromText(const QString& name)
{
    return {FileNameBytes(name)};
}

QString TFileName::shown() const
{
    return QFile::decodeName(bytes);
}

bool TLevelFormat::matches(const QString& fileName) const
{
    // Everything after the last '/'; with no slash, lastIndexOf gives -1 and the whole name is
    // kept.
    const QString base = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    // Only the last dot counts, so "a.tar.tmx" has the suffix "tmx"; a base name without a dot
    // matches no format.
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // Letters other than ASCII ones never match, not even where they fold to one ("ſ" to "s").
    const QStringView suffix = QStringView(base).mid(dot + 1);
    // Extensions are lowercase, so only the given letter is folded: "LEVEL.TMX" matches "tmx".
    const auto sameLetter = [](QChar given, QChar wanted) {
        return given.unicode() < 0x80 && given.toLower() == wanted;
    };
    for (const QString& extension : extensions())
        if (std::equal(suffix.begin(), suffix.end(), extension.begin(), extension.end(),
                       sameLetter))
            return true;
    return false;
}

QString TLevelFormat::fileFilter() const
{
    QStringList patterns;
    for (const QString& extension : extensions())
        patterns.append(QStringLiteral("*.") + extension);
    // Each extension becomes a "*." pattern, and the patterns are joined by spaces after the name.
    return QStringLiteral("%1 (%2)").arg(name(), patterns.join(QLatin1Char(' ')));
}

const TLevelFormat& NativeLevelFormat()
{
    // A function-local static is built once on first use and lives until the program ends, so the
    // returned reference stays valid.
    static const TNativeFormat format;
    return format;
}

const TLevelFormat& TmxLevelFormat()
{
    static const TTmxFormat format;
    return format;
}

const TLevelFormat& JsonLevelFormat()
{
    static const TJsonFormat format;
    return format;
}

const std::vector<const TLevelFormat*>& LevelFormats()
{
    // The order matters: LevelFormatFor returns the first format that matches.
    static const std::vector<const TLevelFormat*> formats{&NativeLevelFormat(), &TmxLevelFormat(),
                                                          &JsonLevelFormat()};
    return formats;
}

const TLevelFormat* LevelFormatFor(const QString& fileName)
{
    for (const TLevelFormat* format : LevelFormats())
        if (format->matches(fileName))
            return format;
    // Returns nullptr when no extension matches, including for names without a dot.
    return nullptr;
}
