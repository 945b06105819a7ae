#pragma once

#include "LevelFile.h"

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QStringList>
#include <vector>

class TObjectCatalogue;

// A file name as the file system's bytes, whatever their encoding; shown() is its text for
// messages.
struct TFileName
{
    QByteArray bytes;

    static TFileName fromText(const QString& name);
    QString shown() const;
};

// What of a level a format keeps on a round trip: a level written in it and read back has these
// as they were. The sizes of the sides that are not fixed are not among them: read back, a level
// has them as a save stores them, from the cells.
enum class TLevelContent {
    // Every cell within the stored width and height.
    Cells = 0x1,
    // The object records, in order.
    Objects = 0x2,
    // The header bytes that mean nothing to the editor: prefix, spare and trailer.
    HeaderBytes = 0x4,
    // Which sides are fixed, and their sizes.
    FixedSides = 0x8,
    // The tile metrics as stored, also those a view cannot use (0, negative, huge).
    TileMetrics = 0x10,
    // The names of the tile bitmap and the catalogue, byte for byte.
    Names = 0x20,
    // The whole 128-byte fields of those names, bytes behind the name's end included.
    NameFields = 0x40,
};
Q_DECLARE_FLAGS(TLevelContents, TLevelContent)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLevelContents)

// Where a level's names lead, for the formats that resolve them.
struct TLevelFileContext
{
    // The folder the level's relative names are looked up from (absolute), as the editor looks
    // them up: the current folder.
    QString namesFolder;
    // The catalogue describing the level's objects, for a format that shows their sizes and names
    // (showsObjectSizes()); without one, objects show at the tile size and without a name.
    const TObjectCatalogue* catalogue = nullptr;
    // Whether the width and height are written as a save stores them (the level being edited,
    // whose header keeps the sides of its last save) rather than as the header holds them (a file
    // just read, shown as it stored them). The level file always stores them as a save does.
    bool sidesAsSaved = false;
};

// One file format that a level can be read from or written to.
class TLevelFormat
{
public:
    virtual ~TLevelFormat() = default;

    // As the user sees it, as in "Tiled map".
    virtual QString name() const = 0;
    // Lowercase, without the dot; the first is the one a new file takes.
    virtual QStringList extensions() const = 0;
    virtual bool canRead() const { return true; }
    virtual bool canWrite() const { return true; }
    virtual TLevelContents carries() const = 0;
    // Whether write() shows the objects' sizes and names from the context's catalogue.
    virtual bool showsObjectSizes() const { return false; }

    // Fills the document from the file and returns the tile metrics to write it with; the
    // document is left unmodified and without a level file name, as a level file just read.
    // Throws EFOpenError when the file cannot be opened, leaving the document as it was, and
    // EReadError, naming the file and the fault, when its content does not make a level; the
    // document may then be cleared or partly filled, so the editor reads into a level that New
    // has just cleared.
    virtual TTileMetrics read(const TFileName& file, const TLevelFileContext& context,
                              TLevelDocument& doc) const = 0;
    // Writes the level through a safe save: the file is replaced whole or left as it was; the
    // document is left alone.
    virtual void write(const TLevelDocument& doc, const TTileMetrics& metrics,
                       const TFileName& file, const TLevelFileContext& context) const = 0;

    // True when the file name ends in one of the extensions, in any case.
    bool matches(const QString& fileName) const;
    // For a file dialog: "Tiled map (*.tmx)".
    QString fileFilter() const;
};

// Every format, the level file first, then Tiled maps and JSON.
const std::vector<const TLevelFormat*>& LevelFormats();
// The format a file name's extension names, or none.
const TLevelFormat* LevelFormatFor(const QString& fileName);

const TLevelFormat& NativeLevelFormat();
const TLevelFormat& TmxLevelFormat();
const TLevelFormat& JsonLevelFormat();
