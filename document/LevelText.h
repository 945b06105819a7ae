#pragma once

#include "LevelDocument.h"

#include <string>

class TObjectCatalogue;

// A level as lines of text for a line diff (git's textconv): the header one field a line, each
// row that holds a tile other than 0 as "row N:" and its runs of tiles ("T" or "T*COUNT", the
// zeros after the last other tile left out), one line per object in list order without its
// index. So one cell painted inside the stored sides changes one line, one moved object one.
std::string LevelText(const TLevelDocument& doc);

// A catalogue as lines: a line per description in catalogue order.
std::string CatalogueText(const TObjectCatalogue& catalogue);
