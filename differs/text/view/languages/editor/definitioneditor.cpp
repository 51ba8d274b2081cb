/*
 * Picks the editor class that matches a rule's kind; the three kinds with delimiters share one
 * editor.
 */
#include "definitioneditor.h"

#include "delimiteddefinitioneditor.h"
#include "keyworddefinitioneditor.h"

#include <differs/text/view/languages/language.h>

#include <core/services/failures/checks.h>
#include <core/ui/kit/uikit.h>

namespace Kelvane::TextView {

DefinitionEditor::~DefinitionEditor() = default;

void DefinitionEditor::setEditable(bool editable)
{
    Ui::UiKit::setEnabledTree(this, editable);
}

DefinitionEditor* DefinitionEditor::createEditor(RuleDefinition& definition, QWidget* parent)
{
    const RuleKind kind = definition.kind();
    switch (kind) {
    case RuleKind::Keywords:
        // Casting to a reference throws std::bad_cast when kind() and the definition's class
        // disagree, so no editor is made for the wrong type.
        return new KeywordDefinitionEditor(dynamic_cast<KeywordDefinition&>(definition), parent);
    case RuleKind::EndOfLine:
    case RuleKind::SingleLine:
    case RuleKind::MultiLine:
        return new DelimitedDefinitionEditor(dynamic_cast<DelimitedDefinition&>(definition),
                                             parent);
    }
    // Reached only with a kind that none of the cases handles.
    throw Core::Checks::unhandledValue(kind);
}

} // namespace Kelvane::TextView
