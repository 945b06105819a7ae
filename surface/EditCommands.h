#pragma once

#include "CellChanges.h"
#include "LevelDocument.h"
#include "LevelSettings.h"

#include <QCoreApplication>
#include <QUndoCommand>

// One kind of edit each, storing only what the edit changed.

// A command whose edit was already made while the user did it (a stroke is painted as the
// pointer moves): its first redo, the one the push runs, does nothing.
class TEditCommand : public QUndoCommand
{
public:
    explicit TEditCommand(const QString& text, bool applied = false)
        : QUndoCommand(text), m_applied(applied)
    {
    }
    void redo() final
    {
        if (m_applied)
            m_applied = false;
        else
            apply(true);
    }
    void undo() final { apply(false); }
    // Whether the edit leaves the level as it was: the history keeps no step of it.
    virtual bool changesNothing() const { return false; }

protected:
    virtual void apply(bool forward) = 0;

private:
    bool m_applied;
};

// Cells written by a stroke or a fill.
class TChangeCellsCommand : public TEditCommand
{
public:
    TChangeCellsCommand(TLevelDocument& document, const QString& text, TCellChanges changes,
                        bool applied);
    const TCellChanges& changes() const { return m_changes; }
    bool changesNothing() const override { return m_changes.isEmpty(); }

private:
    void apply(bool forward) override;
    TLevelDocument& m_document;
    TCellChanges m_changes;
};

// An object placed at the end of the list (forward), or an object taken from its place in the
// list (forward false): undoing one does the other, at the same index.
class TPlaceObjectCommand : public TEditCommand
{
public:
    TPlaceObjectCommand(TLevelDocument& document, int index, const TLevelObject& object);

private:
    void apply(bool forward) override;
    TLevelDocument& m_document;
    int m_index;
    TLevelObject m_object;
};

class TDeleteObjectCommand : public TEditCommand
{
public:
    TDeleteObjectCommand(TLevelDocument& document, int index);

private:
    void apply(bool forward) override;
    TLevelDocument& m_document;
    int m_index;
    TLevelObject m_object;
};

// A placed object's type, position or parameter changed (the properties dialog).
class TChangeObjectCommand : public TEditCommand
{
public:
    TChangeObjectCommand(TLevelDocument& document, int index, const TLevelObject& after);
    bool changesNothing() const override { return m_before == m_after; }

private:
    void apply(bool forward) override;
    TLevelDocument& m_document;
    int m_index;
    TLevelObject m_before;
    TLevelObject m_after;
};

// The level's settings as the options dialog left them.
class TChangeSettingsCommand : public TEditCommand
{
public:
    TChangeSettingsCommand(TLevelSettingsTarget target, TLevelSettings before,
                           TLevelSettings after);

private:
    void apply(bool forward) override;
    TLevelSettingsTarget m_target;
    TLevelSettings m_before;
    TLevelSettings m_after;
};

// The steps' names, as the Edit menu shows them after "Undo" and "Redo". Each is made once and
// shared by every step of its kind: a history holds many.
namespace StepName {
QString paintTiles();
QString placeObject();
QString deleteObject();
QString objectProperties();
QString options();
QString fillRectangle();
QString floodFill();
QString cut();
QString paste();
QString eraseSelection();
QString moveObjects();
QString deleteObjects();
} // namespace StepName
