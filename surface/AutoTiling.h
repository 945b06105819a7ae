#pragma once

#include "AutoTile.h"
#include "AutoTileRules.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

class QPoint;
class QUndoCommand;
class TLevelDocument;
class TViewport;
struct TOverlay;
struct TSurfaceContext;

// The editor's autotiling: the rules file of the level's tile bitmap, read again when the bitmap
// or the level's name changes (a file refused leaves the editor without rules and says why),
// Tools > Apply Rules, the rules applied after every tile edit while "Apply Rules While
// Painting" is on, and the cells no rule matches while View > Show Unmatched Cells is on.
class TAutoTiling : public QObject
{
    Q_OBJECT
public:
    explicit TAutoTiling(TSurfaceContext& context, QObject* parent = nullptr);

    // The rules in force: none while the bitmap has no rules file or its file was refused.
    const TAutoTiler& tiler() const { return m_tiler; }
    const TAutoTileRuleSet& rules() const { return m_rules; }
    bool hasRules() const { return !m_tiler.isEmpty(); }
    // The rules file of the current tile bitmap; empty without a bitmap.
    const QString& fileName() const { return m_fileName; }
    // Why the file was refused; empty when it was read or does not exist.
    const QString& refusal() const { return m_refusal; }
    // Reads the rules file again (a change on disk).
    void reload();
    // Puts rules in force that did not come from the file (the Rules panel's edits); throws
    // EReadError, keeping the rules in force, when they do not compile.
    void setRules(const TAutoTileRuleSet& rules);

    // The class the terrain brush paints (the Rules panel's choice); when it names no class of
    // the rules, the first class.
    void setTerrainClass(const QString& name);
    const TAutoTileClass* terrainClass() const;

    bool applyWhilePainting() const { return m_whilePainting; }
    void setApplyWhilePainting(bool on) { m_whilePainting = on; }

    // Tools > Apply Rules: over the selected cells, or the whole map without a selection; one
    // step of the history. Returns the cells changed.
    int applyRules();

    // A cells edit with the rules applied around what it changed, as one step, while applying
    // rules when painting is on; the command itself otherwise.
    QUndoCommand* withRules(QUndoCommand* command);

    // View > Show Unmatched Cells: while on, the cells that a middle class covers and no rule
    // matches are followed through every change of cells.
    void setShowUnmatched(bool on);
    bool showUnmatched() const { return m_showUnmatched; }
    int unmatchedCount() const { return m_unmatchedCount; }
    bool isUnmatched(int x, int y) const
    {
        return m_showUnmatched && m_unmatched[std::size_t(y) * 1024 + std::size_t(x)];
    }

    // The red marks of the unmatched cells among cells, while shown.
    void addUnmatchedMarks(TOverlay& overlay, const QRect& cells, const TViewport& viewport) const;

Q_SIGNALS:
    // Other rules are in force (read, refused, gone, or set).
    void rulesChanged();
    // The marks of these cells changed, and the count.
    void unmatchedChanged(const QRect& cells);

private:
    void follow(const QString& fileName, bool force);
    void putInForce(const TAutoTileRuleSet& rules, const QString& refusal);
    void recountUnmatched(const QRect& cells);

    TSurfaceContext& m_context;
    QString m_fileName;
    QString m_refusal;
    TAutoTileRuleSet m_rules;
    TAutoTiler m_tiler;
    QString m_terrainClass;
    bool m_whilePainting = false;
    bool m_showUnmatched = false;
    std::vector<std::uint8_t> m_unmatched; // a byte per map cell while shown
    int m_unmatchedCount = 0;
};

// The rules applied while a stroke paints: the level as the stroke leaves it before any rule
// (its cells as they were, the painted ones with their tiles) is kept, and each piece decides
// the cells within the rules' reach of what it painted from there; finish() decides again every
// cell within reach of the whole stroke, so that the stroke ends as Apply Rules over that area
// of the painted level would leave it, whatever its path.
class TRulesStroke
{
public:
    TRulesStroke(const TAutoTiler& tiler, const TLevelDocument& document);

    using TPieces = std::map<std::uint8_t, std::vector<QPoint>>;
    // The cells painted with tile; the cells whose tile the rules change from the document's
    // as it stands, by the tile they take.
    TPieces painted(const std::vector<QPoint>& cells, std::uint8_t tile,
                    const TLevelDocument& document);
    TPieces finish(const TLevelDocument& document);

    // The cells within reach of cells (inside the map), as their bounds and a byte per cell of
    // the bounds.
    static QRect reachOf(const std::vector<QPoint>& cells, int reach,
                         std::vector<std::uint8_t>& mask);

private:
    TPieces decide(const std::vector<QPoint>& around, const TLevelDocument& document) const;

    const TAutoTiler& m_tiler;
    std::vector<std::uint8_t> m_base;
    std::vector<QPoint> m_painted;
};
