/*
 * Shows a fixed text as if it were an editor: the base is given a value that holds nothing, and
 * refreshing or enabling has no effect.
 */
#include "notesettingeditor.h"

#include <core/settings/settings/settingvalue.h>
#include <core/ui/kit/fillboxlayout.h>
#include <core/ui/kit/uikit.h>

#include <QLabel>

namespace Kelvane::SettingsUi {

namespace {

/// The value of a note, which holds nothing.
class EmptyValue final : public Settings::SettingValue
{
public:
    // An invalid QVariant, since no setting stands behind the note.
    QVariant get() const override { return {}; }
    void set(const QVariant& /*value*/) override { }
};

} // namespace

NoteSettingEditor::NoteSettingEditor(const QString& text)
    : m_text(text)
{
    setEditedValue(std::make_unique<EmptyValue>());
}

NoteSettingEditor::~NoteSettingEditor() = default;

QWidget* NoteSettingEditor::createControl(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* fill = new Ui::FillBoxLayout(Ui::UiKit::fillLayout(), row);
    m_label = new QLabel(m_text, row);
    // Without wrapping, the longest line of the text would set the row's least width.
    m_label->setWordWrap(true);
    fill->add(m_label);
    return row;
}

void NoteSettingEditor::refresh() { }

// The label is left as it is, so the text is not greyed out.
void NoteSettingEditor::setEnabled(bool /*enabled*/) { }

} // namespace Kelvane::SettingsUi
