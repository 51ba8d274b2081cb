#pragma once

#include "definitioneditor.h"

#include <differs/text/view/textview_export.h>

class QCheckBox;
class QLineEdit;

namespace Kelvane::TextView {

class DelimitedDefinition;

/// Edits a rule that runs from a start sequence to an end sequence (or to the end of the
/// line): the two sequences and an optional escape character. A rule that ends with its
/// line shows no end field and keeps its end sequence as it was.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT DelimitedDefinitionEditor : public DefinitionEditor
{
    Q_OBJECT

public:
    static const QString START_LABEL;
    static const QString END_LABEL;
    static const QString ESCAPE_TEXT;
    static const QString ESCAPE_TIP;

    DelimitedDefinitionEditor(DelimitedDefinition& definition, QWidget* parent);

    /// The sequences and the escape character. A ticked escape box with an empty field
    /// means no escape character.
    void commit() override;
    /// The escape field stays disabled while its box is not ticked.
    void setEditable(bool editable) override;

    QLineEdit* startField() const { return m_start; }
    /// Null for a rule that ends with its line.
    QLineEdit* endField() const { return m_end; }
    QCheckBox* escapeBox() const { return m_escapeBox; }
    QLineEdit* escapeField() const { return m_escape; }

private:
    DelimitedDefinition& m_definition;
    QLineEdit* m_start;
    QLineEdit* m_end = nullptr;
    QCheckBox* m_escapeBox;
    QLineEdit* m_escape;
};

} // namespace Kelvane::TextView
