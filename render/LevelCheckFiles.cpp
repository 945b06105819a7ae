/*
 * Reads the tile bitmap and the object catalogue that a level names, each path resolved against
 * the level's file name. It records the bitmap's size and turns any TError into a problem message
 * rather than throwing. An empty name skips its file, and the loaded catalogue is dropped once it
 * has read.
 */
#include "LevelCheckFiles.h"

#include "BitmapFile.h"
#include "Error.h"
#include "LevelPaths.h"

TCheckFiles ReadCheckFiles(const TLevelDocument& doc)
{
    TCheckFiles files;
    const QString& level = doc.LevelFileName();
    files.tileBitmapName = doc.TileBitmapFileName();
    if (!files.tileBitmapName.isEmpty()) {
        try {
            const QImage bitmap = LoadBitmapFile(ResolveLevelPath(files.tileBitmapName, level));
            files.bitmapWidth = bitmap.width();
            files.bitmapHeight = bitmap.height();
        } catch (const TError& error) {
            files.tileBitmapProblem = error.message();
        }
    }
    files.catalogueName = doc.ObjectFileName();
    if (!files.catalogueName.isEmpty()) {
        try {
            TObjectCatalogue catalogue;
            catalogue.Load(ResolveLevelPath(files.catalogueName, level));
        } catch (const TError& error) {
            files.catalogueProblem = error.message();
        }
    }
    return files;
}
