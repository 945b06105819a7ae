#pragma once

#include "LevelFile.h"
#include "ObjectCatalogue.h"

#include <QByteArray>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

using Json = nlohmann::ordered_json;

// JSON that does not fit the schema; the message names the place, as in "header.width".
class TSchemaError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The level with the given width and height and header fields as they stand, its rows of those
// sides and the records in file order.
Json LevelToJson(const TLevelDocument& doc, const TTileMetrics& metrics, const TLevelExtent& sides,
                 bool withRows);
// Resets the document and fills it as the editor would, as FinishLevel leaves it; returns the
// tile metrics to write with.
TTileMetrics LevelFromJson(const Json& json, TLevelDocument& doc);

// The JSON text of a file named by the file system's bytes: EFOpenError when it cannot be opened,
// EReadError "%s is not valid JSON: ..." when it does not parse.
Json ReadJsonFile(const QByteArray& fileName);

// Pretty-printed, but with each row, object and entry on a line of its own: a full level stays
// at about a thousand lines.
std::string FormatJson(const Json& json);

Json CatalogueToJson(const TObjectCatalogue& catalogue);
// Appends the entries in order to an empty catalogue.
void CatalogueFromJson(const Json& json, TObjectCatalogue& catalogue);
