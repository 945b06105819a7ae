/*
 * Copies the options dialog's level settings out of the document and tile set (capture), writes
 * such a copy back (apply), and tells whether two copies match (sameAs).
 */
#include "LevelSettings.h"

#include "LevelDocument.h"
#include "TileSet.h"

#include <cstring>

namespace {

bool sameEntries(const std::vector<TObjectInfo>& a, const std::vector<TObjectInfo>& b)
{
    // Entries are compared byte for byte; two empty lists match without calling memcmp, whose
    // pointers may then be null.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TObjectInfo)) == 0);
}

} // namespace

bool TLevelSettings::sameAs(const TLevelSettings& other) const
{
    // The bitmaps are compared by cache key, so equal pixels in separately made images still count
    // as a difference; the header is compared by its bytes.
    return metrics == other.metrics && tileBitmap.cacheKey() == other.tileBitmap.cacheKey() &&
           tileBitmapFileName == other.tileBitmapFileName &&
           objectFileName == other.objectFileName &&
           sameEntries(catalogueEntries, other.catalogueEntries) &&
           catalogueModified == other.catalogueModified &&
           std::memcmp(&header, &other.header, sizeof header) == 0;
}

TLevelSettings TLevelSettingsTarget::capture() const
{
    const TObjectCatalogue& catalogue = document->catalogue();
    return {document->tileMetrics(),    tiles->TileBitmap,   document->TileBitmapFileName(),
            document->ObjectFileName(), catalogue.entries(), catalogue.Modified(),
            document->Header()};
}

void TLevelSettingsTarget::apply(const TLevelSettings& settings) const
{
    tiles->TileBitmap = settings.tileBitmap;
    // Replaced only when they differ, so that the object box keeps its choice otherwise.
    document->replaceCatalogueEntries(settings.catalogueEntries);
    document->setCatalogueModified(settings.catalogueModified);
    document->setTileBitmapFileName(settings.tileBitmapFileName);
    document->setObjectFileName(settings.objectFileName);
    document->setHeader(settings.header);
    document->setTileMetrics(settings.metrics);
}
