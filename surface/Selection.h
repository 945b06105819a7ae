#pragma once

#include <QObject>
#include <QRegion>
#include <cstdint>
#include <vector>

class TLevelDocument;

// What the user has selected: cells (rectangle select) and placed objects (move tool). It is no
// part of the level: choosing is no step of the history and changes nothing a save writes. The
// objects are kept by their index in the list and follow it as objects come and go.
class TSelection : public QObject
{
    Q_OBJECT
public:
    explicit TSelection(TLevelDocument& document, QObject* parent = nullptr);

    // In level cells, within the map.
    const QRegion& cells() const { return m_cells; }
    void setCells(const QRegion& cells);

    // Ascending indices into the level's object list.
    const std::vector<int>& objects() const { return m_objects; }
    void setObjects(std::vector<int> objects);
    bool holdsObject(int index) const;
    // Grows with every new choice of objects (not as they move in the list), so that steps can
    // tell one choice from the next.
    std::uint64_t objectChoice() const { return m_objectChoice; }

    bool isEmpty() const { return m_cells.isEmpty() && m_objects.empty(); }
    void clear();

Q_SIGNALS:
    void changed();

private:
    void objectInserted(int index);
    void objectRemoved(int index);
    void objectsInserted(const std::vector<int>& indices);
    void objectsRemoved(const std::vector<int>& indices);

    QRegion m_cells;
    std::vector<int> m_objects;
    std::uint64_t m_objectChoice = 0;
};
