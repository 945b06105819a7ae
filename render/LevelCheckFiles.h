#pragma once

#include "LevelCheck.h"

// Reads the files a level names as the editor reads them (the tile bitmap through
// LoadBitmapFile, the catalogue read whole), for the level check: the editor's Issues
// panel and ordelin-tool check both come here, so that both find the same.
TCheckFiles ReadCheckFiles(const TLevelDocument& doc);
