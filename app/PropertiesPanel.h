#pragma once

#include "ChangeObjectsCommand.h"

#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <optional>

class QComboBox;
class QLabel;
class TLevelEditor;
class TParamFieldsBox;
class TSelectionSummary;

// A number field of the Properties panel. While it has the focus it takes the keys a text field
// takes (letters, digits, Ctrl+A, Delete, Backspace, Enter) before the window's shortcuts see
// them; Esc takes back what was typed, or, with nothing typed, stays the window's.
class TPropertyField : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void reverted();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The Properties panel: the type, parameter and position of the move tool's selected objects.
// The parameter shows in decimal, in hexadecimal, as two words and as four bytes, each editable
// and all following what is typed in any of them. A field whose value differs among the
// selected objects stays empty with "(differ)" in it; an edit (Enter, or leaving the field)
// sets that field, or that word or byte, of every selected object as one step, and the other
// fields keep each object's own values. It reads the objects from the document as they stand
// and edits only through commands on the history.
class TPropertiesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPropertiesPanel(TLevelEditor& editor, QWidget* parent = nullptr);

    // Shows what the selection holds now, rather than at the next turn of the event loop.
    void refresh();
    // As wide as its numbers need: each text field would ask for its own full width, and the
    // row of four bytes would make the panel, and the window that makes room for it, far wider.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A field, or the part of a field's bits that one edit shows.
    struct Part
    {
        TPropertyField* edit;
        TObjectField field;
        std::uint32_t mask;
        int shift;
        bool hex;
    };

    Part& addPart(const char* name, TObjectField field, std::uint32_t mask, int shift,
                  bool hex = false);
    // The bits a part's text stands for, placed within its mask; none for a text that is no
    // number of its range.
    static std::optional<std::uint32_t> bitsOf(const Part& part, const QString& text);
    static QString textOf(const Part& part, std::uint32_t value);
    void scheduleRefresh();
    void refillTypes();
    void showType(std::optional<std::int32_t> type);
    void edited(Part& part);
    void commit(Part& part);
    void revert();
    void push(TObjectField field, std::uint32_t mask, std::uint32_t bits);

    TLevelEditor& m_editor;
    TSelectionSummary* m_summary;
    QLabel* m_count;
    QComboBox* m_type;
    TParamFieldsBox* m_paramFields = nullptr;
    std::deque<Part> m_parts; // a deque: a part stays where it is as others join
    // The part being typed into, whose text the others follow until it is set or taken back.
    Part* m_editing = nullptr;
    bool m_refreshDue = false;
    bool m_typesDue = true;
};
