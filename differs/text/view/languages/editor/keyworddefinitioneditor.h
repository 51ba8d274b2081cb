#pragma once

#include "definitioneditor.h"

#include <differs/text/view/textview_export.h>

class QCheckBox;
class QPlainTextEdit;

namespace Kelvane::TextView {

class KeywordDefinition;

/// Edits a keyword list: a case switch and a wrapping field of words. Leaving the field puts
/// its words in normal form.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT KeywordDefinitionEditor : public DefinitionEditor
{
    Q_OBJECT

public:
    static const QString WORDS_LABEL;
    static const QString IGNORE_CASE_TEXT;
    /// Shown in the empty words field.
    static const QString WORDS_HINT;

    KeywordDefinitionEditor(KeywordDefinition& definition, QWidget* parent);

    /// The case switch and the words, trimmed and without empty ones.
    void commit() override;

    QCheckBox* ignoreCaseBox() const { return m_ignoreCase; }
    QPlainTextEdit* wordsField() const { return m_words; }

private:
    KeywordDefinition& m_definition;
    QCheckBox* m_ignoreCase;
    QPlainTextEdit* m_words;
};

} // namespace Kelvane::TextView
