#pragma once

#include "associationrules.h"
#include "optionsdialog.h"

#include <core/compare/choice/choice_export.h>
#include <core/compare/differ.h>
#include <core/compare/differchoice.h>

#include <QStringList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;

namespace Kelvane::Choice {

/// Edits one differ choice: which differ type, and whether the comparison uses the type's
/// stored settings or settings of its own, whose editors are shown below. With no choice
/// the editor is disabled. UI thread.
class KELVANE_COMPARE_CHOICE_EXPORT AssociationEditor : public QWidget, public AssociationEditorView
{
    Q_OBJECT

public:
    /// The texts of the two labels and of the check box.
    static const char DIFFER_LABEL[];
    static const char SETTINGS_LABEL[];
    static const char STORED_SETTINGS_TEXT[];

    /// An editor for inputs of the dialog's kind (none: for a rule, without inputs).
    /// `offered`: the ids of the differ types it offers, found already; none: it asks each
    /// type (OptionsDialog::offers), which may read the inputs.
    AssociationEditor(QWidget* parent, std::optional<OptionKind> kind, Compare::FileEntries entries,
                      const std::optional<QStringList>& offered = std::nullopt);
    ~AssociationEditor() override;

    /// Shows the choice (none disables the editor).
    void setChoice(std::optional<Compare::DifferChoice> choice);
    /// Builds a choice from the controls and shows it: the type picked, with a copy of its
    /// stored settings unless the stored settings are to apply.
    void readChoice();
    /// The choice shown; null when none is.
    const Compare::DifferChoice* choice() const;
    void updateChoice() override;

    QComboBox* differBox() const { return m_differs; }
    QCheckBox* storedSettingsBox() const { return m_stored; }
    /// The area that holds the settings' editors; rebuilt for every choice.
    QWidget* settingsArea() const { return m_area; }

private:
    QVariant editorContext() const;

    std::optional<OptionKind> m_kind;
    Compare::FileEntries m_entries;
    QLabel* m_differLabel;
    QComboBox* m_differs;
    QLabel* m_settingsLabel;
    QCheckBox* m_stored;
    QFrame* m_frame;
    QWidget* m_area = nullptr;
    std::optional<Compare::DifferChoice> m_choice;
};

/// The association editor as the differ choice dialog's editor of the choice.
class KELVANE_COMPARE_CHOICE_EXPORT AssociationChoiceEditor final : public ChoiceEditor
{
public:
    AssociationChoiceEditor(QWidget* area, OptionKind kind, const Compare::FileEntries& entries,
                            const QStringList& offered);
    ~AssociationChoiceEditor() override;

    QWidget* widget() const override;
    std::optional<Compare::DifferChoice> choice() const override;
    void setChoice(const Compare::DifferChoice& choice) override;

    AssociationEditor* editor() const { return m_editor; }

private:
    AssociationEditor* m_editor;
};

} // namespace Kelvane::Choice
