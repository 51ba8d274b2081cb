#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/compare/differ.h>
#include <core/compare/differchoice.h>
#include <core/services/failures/enums.h>
#include <core/ui/kit/shelldialogvariant.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace Kelvane::Choice {

class FileListPanel;

/// What the differ choice dialog does on confirmation: one comparison of all inputs, one
/// comparison per input, or nothing (the caller reads the choice).
KELVANE_ENUM(OptionKind, COMPARE_TOGETHER, COMPARE_EACH, CHOOSE_ONLY)
/// The outcome of the dialog.
KELVANE_ENUM(OptionScope, CONFIRMED, CANCELLED)

/// The part of the dialog that shows and edits the choice (the association editor fills
/// it): a widget, the choice it shows, and a way to show another.
class KELVANE_COMPARE_CHOICE_EXPORT ChoiceEditor
{
public:
    virtual ~ChoiceEditor();
    /// The editor's widget, a child of the area it was made in.
    virtual QWidget* widget() const = 0;
    /// The choice shown; none when nothing is chosen.
    virtual std::optional<Compare::DifferChoice> choice() const = 0;
    virtual void setChoice(const Compare::DifferChoice& choice) = 0;
};

/// What the differ choice offers for inputs, found by asking each differ type: since a type
/// may read the inputs to answer (the text comparison looks for NUL bytes), it is found on
/// a worker for inputs that may be slow to read, before the dialog opens.
struct KELVANE_COMPARE_CHOICE_EXPORT ChoiceOffer
{
    /// The ids of the differ types offered, in the registry's order.
    QStringList offered;
    /// The choice shown first: a matching rule's or a type's, else the byte comparison.
    std::optional<Compare::DifferChoice> initial;
    /// Why the text comparison did not take the inputs, when only the byte comparison did.
    std::optional<QString> refusal;
};

/// Lets the user pick the differ type for inputs (and custom settings for it), and keep
/// the pick as a file-pattern rule. Application-modal, resizable, with a close box; the
/// close box and Cancel leave the result CANCELLED. UI thread.
class KELVANE_COMPARE_CHOICE_EXPORT OptionsDialog : public Ui::ShellDialogVariant
{
    Q_OBJECT

public:
    /// Makes the choice editor in the area for the kind and inputs.
    /// `offered`: the ids of the differ types to offer (ChoiceOffer::offered).
    using EditorFactory = std::function<std::unique_ptr<ChoiceEditor>(
        QWidget* area, OptionKind kind, const Compare::FileEntries& entries,
        const QStringList& offered)>;

    /// The differ id the dialog shows when nothing else takes the inputs: the built-in
    /// default's, the byte comparison, which compares any inputs and so can be confirmed.
    static const QString NO_CHOICE_ID;

    /// `offer`: what the choice offers, found on a worker (findOffer); none: the dialog asks
    /// the differ types itself when it is built, which may read the inputs.
    OptionsDialog(OptionKind kind, Compare::FileEntries entries, QWidget* parent,
                  std::shared_ptr<const ChoiceOffer> offer = nullptr);
    /// Over items: their entries are read first (blocks on a slow file system); when that
    /// fails the failure is shown and the dialog has no inputs.
    OptionsDialog(OptionKind kind, const Compare::FileItems& items, QWidget* parent);
    /// Opens the dialog over the items once their entries have been read on a worker
    /// (ItemOpening: progress and cancel, a failure named); returns at once. UI thread.
    static void openForItems(OptionKind kind, const Compare::FileItems& items, QWidget* parent);
    ~OptionsDialog() override;

    /// The choice the editor shows; none before the dialog is built.
    std::optional<Compare::DifferChoice> choice() const;
    /// Shows the choice in the editor (after building the dialog).
    void setChoice(const Compare::DifferChoice& choice);
    /// The OK button: refuses an editor that shows no choice with an error box (the dialog
    /// stays open); adds the rule when "remember" is checked; opens as the kind says;
    /// closes with CONFIRMED.
    void confirm();

    OptionScope scope() const;
    OptionKind kind() const { return m_kind; }
    const Compare::FileEntries& entries() const { return m_entries; }
    /// The proposed pattern text: of all inputs, of the first one with COMPARE_EACH.
    QString patternText() const;
    QCheckBox* rememberBox() const { return m_remember; }
    QLineEdit* patternField() const { return m_pattern; }
    /// Why the text comparison did not take the inputs, shown above the choice; null when
    /// it took them or had nothing to say.
    QLabel* refusalLabel() const { return m_refusal; }

    /// The confirming button (Compare, or Choose); null before the dialog is built.
    QPushButton* confirmButton() const { return m_confirm; }

    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    QIcon getImage() const override;
    void createContents(QWidget* area) override;
    void addButtons() override;
    /// Builds the dialog with the focus on the confirming button, drawn as the default.
    void buildShellDialog() override;

    static void setEditorFactory(EditorFactory factory);
    /// What the choice offers for inputs of the kind; asks every differ type, which may read
    /// the inputs: any thread, a worker for inputs that are not on the local disk.
    static std::shared_ptr<const ChoiceOffer> findOffer(OptionKind kind,
                                                        const Compare::FileEntries& entries);
    /// Whether the choice offers the differ type for inputs of the kind: the byte
    /// comparison always, another type when it takes the inputs (each input alone when
    /// they are compared each with itself), every type when there are no inputs.
    static bool offers(const Compare::DifferDescriptor& descriptor, std::optional<OptionKind> kind,
                       const Compare::FileEntries& entries);

protected:
    /// Enter confirms wherever the focus is, unless it is on another button, which it
    /// presses (Cancel).
    void keyPressEvent(QKeyEvent* event) override;

private:
    OptionKind m_kind;
    Compare::FileEntries m_entries;
    std::shared_ptr<const ChoiceOffer> m_offer;
    std::unique_ptr<FileListPanel> m_inputs;
    std::unique_ptr<ChoiceEditor> m_editor;
    QPointer<QCheckBox> m_remember;
    QPointer<QLabel> m_patternLabel;
    QPointer<QLineEdit> m_pattern;
    QPointer<QLabel> m_refusal;
    QPointer<QPushButton> m_confirm;
};

} // namespace Kelvane::Choice

Q_DECLARE_METATYPE(Kelvane::Choice::OptionScope)
