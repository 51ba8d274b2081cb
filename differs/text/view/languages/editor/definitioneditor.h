#pragma once

#include <differs/text/view/textview_export.h>

#include <QWidget>

namespace Kelvane::TextView {

class RuleDefinition;

/// The controls that edit one rule definition. The editor keeps a reference to the
/// definition, which must outlive it, and writes its controls' values into it on commit
/// only. UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT DefinitionEditor : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    ~DefinitionEditor() override;

    /// Writes the controls' values into the definition.
    virtual void commit() = 0;
    /// Enables or disables every control of the editor, each as far as the others allow.
    virtual void setEditable(bool editable);

    /// The editor of the definition's kind, in `parent`, which owns it.
    static DefinitionEditor* createEditor(RuleDefinition& definition, QWidget* parent);
};

} // namespace Kelvane::TextView
