#pragma once

#include "ParamSchema.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QFormLayout;
class TLevelEditor;
class TSelectionSummary;

// The Properties panel's rows under the param for a type the param schema describes: a spin box
// for an int, a list of names for an enum, a check box for a bool and one for each flag. They
// show the field where every selected object has it alike and set it in every selected object
// as one step, the param's other bits kept; objects of several types show none.
class TParamFieldsBox : public QWidget
{
    Q_OBJECT
public:
    TParamFieldsBox(TLevelEditor& editor, const TSelectionSummary& summary,
                    QWidget* parent = nullptr);

    // Follows the selection's type and values, and the schema.
    void refresh();

private:
    void rebuild(const TParamTypeSchema* schema);
    void push(std::uint32_t mask, std::uint32_t bits);

    TLevelEditor& m_editor;
    const TSelectionSummary& m_summary;
    QFormLayout* m_form;
    const TParamTypeSchema* m_shown = nullptr;
    bool m_schemaDue = true;
    // Shows the field's value, or that it differs (shared false).
    std::vector<std::function<void(std::int32_t param, std::uint32_t shared)>> m_updates;
};
