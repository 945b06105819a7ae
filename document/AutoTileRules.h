#pragma once

#include "Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The rules file of a tile bitmap, as written: named classes of tile numbers, and rules that
// choose a cell's tile from the square of cells around it. It is JSON beside the bitmap, named
// after it with ".rules.json" appended, so that it travels with the bitmap.

struct TAutoTileClass
{
    QString name;
    std::vector<int> tiles; // in the order written: the first is the terrain brush's
};

struct TAutoTileChoice
{
    int tile = 0;
    double weight = 1;
    friend bool operator==(const TAutoTileChoice&, const TAutoTileChoice&) = default;
};

struct TAutoTileRule
{
    QString name;
    int size = 1;       // odd, 1 to 7
    QStringList tokens; // size * size, row by row
    std::vector<TAutoTileChoice> tiles;
    double chance = 1;
    bool enabled = true;

    QString middle() const { return tokens.value(tokens.size() / 2); }
    friend bool operator==(const TAutoTileRule&, const TAutoTileRule&) = default;
};

struct TAutoTileRuleSet
{
    std::vector<TAutoTileClass> classes;
    std::vector<TAutoTileRule> rules;

    const TAutoTileClass* findClass(const QString& name) const;
    bool isEmpty() const { return rules.empty(); }
};

constexpr int AutoTileMaxSize = 7;

// The rules file's name for a tile bitmap's.
QString AutoTileRulesFileName(const QString& tileBitmapFileName);

// Reads rules from the JSON text; fileName names the file in messages. A text that does not
// parse, a rule or class of the wrong form, an unknown class or a pattern of the wrong shape
// throws EReadError naming the file, the rule (its number from 1 and its name) and the place.
TAutoTileRuleSet ParseAutoTileRules(const QByteArray& json, const QString& fileName);
// Reads the file; one that cannot be opened throws EFOpenError.
TAutoTileRuleSet LoadAutoTileRules(const QString& fileName);
// The rules as the file holds them, each pattern row's tokens aligned in columns.
QByteArray AutoTileRulesJson(const TAutoTileRuleSet& rules);
// Writes the file through a safe save.
void SaveAutoTileRules(const TAutoTileRuleSet& rules, const QString& fileName);

// A class's tiles as the file's text form: "1-3, 16".
QString AutoTileTilesText(const std::vector<int>& tiles);

// The rules file of a level's tile bitmap, found where the bitmap is read from.
QString AutoTileRulesFileForLevel(const QString& tileBitmapFileName, const QString& levelFileName);
