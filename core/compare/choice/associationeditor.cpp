/*
 * Lets the user pick a comparison type and decide whether it runs with the settings stored for
 * that type or with settings of its own. The current choice is the state everything follows:
 * setChoice() replaces it, sets the controls and rebuilds the settings editors below them. In the
 * other direction, updateChoice() builds a new choice from the controls and passes it through
 * setChoice() again. A choice without settings means that the stored ones apply.
 * AssociationChoiceEditor wraps the widget and exchanges copies of the choice with its caller.
 */
#include "associationeditor.h"

#include "optionsdialog.h"

#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/settings/settings/settingseditors.h>
#include <core/ui/kit/uikit.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Kelvane::Choice {

const char AssociationEditor::DIFFER_LABEL[] = "Compare with:";
const char AssociationEditor::SETTINGS_LABEL[] = "Stored settings:";
const char AssociationEditor::STORED_SETTINGS_TEXT[] = "";

AssociationEditor::AssociationEditor(QWidget* parent, std::optional<OptionKind> kind,
                                     Compare::FileEntries entries,
                                     const std::optional<QStringList>& offered)
    : QWidget(parent)
    , m_kind(kind)
    , m_entries(std::move(entries))
    , m_differLabel(new QLabel(QString::fromUtf8(DIFFER_LABEL), this))
    , m_differs(new QComboBox(this))
    , m_settingsLabel(new QLabel(QString::fromUtf8(SETTINGS_LABEL), this))
    , m_stored(new QCheckBox(QString::fromUtf8(STORED_SETTINGS_TEXT), this))
    , m_frame(new QFrame(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(this);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_differLabel);
    row->addWidget(m_differs);
    row->addSpacing(10);
    row->addWidget(m_settingsLabel);
    row->addWidget(m_stored);
    row->addStretch(1);
    column->addWidget(top);
    m_frame->setFrameShape(QFrame::StyledPanel);
    auto* fill = new QVBoxLayout(m_frame);
    fill->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame, 1);

    // An explicit list of offered ids decides alone; the option kind and the entries are consulted
    // only without one. The id goes in as item data, because the lookups below go by id and not by
    // the displayed name.
    for (const auto& descriptor : Compare::DifferRegistry::allDiffers()) {
        if (offered ? offered->contains(descriptor->id())
                    : OptionsDialog::offers(*descriptor, m_kind, m_entries))
            m_differs->addItem(descriptor->name(), descriptor->id());
    }
    // Connected after the list is filled: adding the first item to an empty combo box changes its
    // current index, which would otherwise be signalled as a choice.
    AssociationRuleList::connectChoiceControls(m_differs, m_stored, *this);
    setChoice(std::nullopt);
}

AssociationEditor::~AssociationEditor() = default;

void AssociationEditor::setChoice(std::optional<Compare::DifferChoice> choice)
{
    // Showing a choice must not read it back from the controls on the way.
    const QSignalBlocker blockDiffers(m_differs);
    const QSignalBlocker blockStored(m_stored);
    m_choice = std::move(choice);
    // Deleting the area takes the previous editors and their layout item with it. The pointer is
    // cleared because the path without a choice returns before a new area is made, and the next
    // call deletes again.
    delete m_area;
    m_area = nullptr;
    if (!m_choice) {
        m_differLabel->setEnabled(false);
        // If the default type is not among the offered ones, findData() gives -1 and the box shows
        // no selection.
        m_differs->setCurrentIndex(m_differs->findData(Compare::DifferRegistry::DEFAULT_ID));
        m_differs->setEnabled(false);
        m_settingsLabel->setEnabled(false);
        m_stored->setChecked(false);
        m_stored->setEnabled(false);
        return;
    }
    const Compare::DifferDescriptor& descriptor = m_choice->descriptor();
    m_differLabel->setEnabled(true);
    // A placeholder of a missing type is no entry of the registry: it is shown as it is.
    if (m_differs->findData(descriptor.id()) < 0)
        m_differs->addItem(descriptor.name(), descriptor.id());
    // An entry added for a placeholder stays in the list afterwards, so the user can return to it
    // after trying another type.
    m_differs->setCurrentIndex(m_differs->findData(descriptor.id()));
    m_differs->setEnabled(true);
    // Null settings in the choice stand for the stored ones, so the box is checked exactly when
    // the choice has none of its own.
    m_stored->setChecked(m_choice->settings() == nullptr);
    m_stored->setToolTip(QStringLiteral("Checked: the comparison uses the settings stored for "
                                        "this type. Unchecked: settings of its own, below."));
    m_settingsLabel->setEnabled(descriptor.isPresent());
    m_stored->setEnabled(descriptor.isPresent());

    m_area = new QWidget(m_frame);
    m_frame->layout()->addWidget(m_area);
    auto* fill = new QVBoxLayout(m_area);
    fill->setContentsMargins(0, 0, 0, 0);
    auto* editors = new QWidget(m_area);
    fill->addWidget(editors);
    // Without settings of its own, the choice shows the object that belongs to the type itself,
    // which is shared with other users of that type.
    Core::SettingsInterface& settings
        = m_choice->settings() ? *m_choice->settings() : descriptor.differ().settings();
    Settings::SettingsEditors::createEditorsOf(settings, editors, editorContext());
    // Editing is possible only for an installed type with the box unchecked. With the box checked
    // the shared settings are on view but disabled, and a placeholder's settings stay disabled
    // either way.
    Ui::UiKit::setEnabledTree(editors, !m_stored->isChecked() && descriptor.isPresent());
}

void AssociationEditor::readChoice()
{
    const QString id = m_differs->currentData().toString();
    std::shared_ptr<const Compare::DifferDescriptor> descriptor;
    for (const auto& candidate : Compare::DifferRegistry::allDiffers()) {
        if (candidate->id() == id) {
            descriptor = candidate;
            break;
        }
    }
    // A placeholder's id is not among the registered types, so the loop misses it and the registry
    // is asked for a descriptor by id.
    if (!descriptor)
        descriptor = Compare::DifferRegistry::findDiffer(id);
    // Unchecking the box starts from a copy of the type's stored settings, so edits do not reach
    // the shared object. Values edited earlier in this widget are not carried over: checking and
    // unchecking again begins from the stored ones.
    std::unique_ptr<Core::SettingsInterface> settings;
    if (!m_stored->isChecked())
        settings = descriptor->differ().settings().copy();
    setChoice(Compare::DifferChoice(descriptor, std::move(settings)));
}

// The pointer leads into the editor's own state, so it must not be kept across a setChoice() or
// updateChoice() call. It is null while no choice is shown.
const Compare::DifferChoice* AssociationEditor::choice() const
{
    return m_choice ? &*m_choice : nullptr;
}

void AssociationEditor::updateChoice()
{
    readChoice();
}

QVariant AssociationEditor::editorContext() const
{
    if (m_entries.isEmpty())
        return {};
    Compare::FileItems items;
    // Comparing each input on its own, the settings are edited for the first one.
    const bool firstOnly = m_kind == OptionKind::COMPARE_EACH && m_entries.size() > 1;
    // Entries that are null or have no path are left out. With three entries, COMPARE_EACH looks
    // at the first alone and other kinds at all three; if that first entry has no path, the list
    // stays empty, since the break does not depend on it.
    for (const auto& entry : m_entries) {
        if (entry && entry->path())
            items.append(Core::FileItem(*entry->path()));
        if (firstOnly)
            break;
    }
    return QVariant::fromValue(items);
}

// The area is the Qt parent of the new widget and deletes it; the destructor here leaves it alone.
AssociationChoiceEditor::AssociationChoiceEditor(QWidget* area, OptionKind kind,
                                                 const Compare::FileEntries& entries,
                                                 const QStringList& offered)
    : m_editor(new AssociationEditor(area, kind, entries, offered))
{ }

AssociationChoiceEditor::~AssociationChoiceEditor() = default;

QWidget* AssociationChoiceEditor::widget() const
{
    return m_editor;
}

std::optional<Compare::DifferChoice> AssociationChoiceEditor::choice() const
{
    // A copy is handed out because the editor goes on using its own choice, whose lifetime ends
    // with the next change.
    if (const Compare::DifferChoice* shown = m_editor->choice())
        return shown->copy();
    return std::nullopt;
}

void AssociationChoiceEditor::setChoice(const Compare::DifferChoice& choice)
{
    m_editor->setChoice(choice.copy());
}

} // namespace Kelvane::Choice
