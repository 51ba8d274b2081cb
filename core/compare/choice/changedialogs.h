#pragma once

#include <core/compare/choice/changedialogpanel.h>
#include <core/compare/choice/choice_export.h>
#include <core/compare/choice/inputchangescan.h>
#include <core/services/failures/enums.h>
#include <core/ui/kit/shelldialogvariant.h>

#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QTableWidget>

#include <optional>

namespace Kelvane::Compare {

/// The outcome of the inputs-changed dialog: reload the inputs, keep the shown content (the
/// changed inputs then count as unsaved), or close the comparison.
KELVANE_ENUM(InputsChangedChoice, RELOAD, KEEP, CLOSE)
/// The outcome of the review dialog.
KELVANE_ENUM(ReviewChoice, APPLY, CLOSE)
/// The outcome of the confirmation of one row's resolution: first save a copy of the version
/// about to be lost, then apply; apply; or cancel.
KELVANE_ENUM(ResolveChoice, SAVE_COPY, APPLY, CANCEL)
/// What a row's resolution keeps: the user's version over the file, or the file's version.
KELVANE_ENUM(ResolveKind, OVERWRITE_FILE, TAKE_FILE)

/// The base of the two change dialogs: the scan they show, its title and image, and an
/// optional message above the rows. Application-modal; opened without waiting
/// (buildShellDialog), its owner goes on once it has closed. UI thread only.
class KELVANE_COMPARE_CHOICE_EXPORT ChangeDialogBase : public Ui::ShellDialogVariant
{
    Q_OBJECT
public:
    /// The titles: nothing changed or missing; only missing; only changed; both.
    static const QString NOTHING_TITLE;
    static const QString MISSING_TITLE;
    static const QString CHANGED_TITLE;
    static const QString BOTH_TITLE;
    static const QString FAILED_TITLE;

    ChangeDialogBase(QWidget* parent, Ui::ShellStyles style, QVariant initial,
                     ChangeDialogPanel& panel, InputChangeScan scan);
    ~ChangeDialogBase() override;

    const InputChangeScan& scan() const { return m_scan; }
    /// Shows the message above the rows (why the dialog opened).
    void setMessage(const QString& message);
    QIcon getImage() const override;
    QString getTitle() const override;
    std::optional<QSize> getInitialSize() const override { return std::nullopt; }
    /// The rows: one per input, its path and its state in its colour.
    QTableWidget* rows() const { return m_rows; }
    /// The text of row `index`'s state.
    QString rowText(int index) const;

protected:
    /// Builds the message label and the rows into `parent`'s layout; the caller adds more.
    void createRows(QWidget* parent, QLayout& layout, bool withActions);
    /// Shows `text` in `color` as row `index`'s state.
    void setRowState(int index, const QString& text, const QColor& color);
    /// Makes the rows at least as wide as all their columns need, within the screen.
    void fitRowsWidth();
    /// The panel whose inputs the dialog shows; null once it is gone.
    ChangeDialogPanel* panel() const { return m_panelObject ? m_panel : nullptr; }
    InputChangeScan m_scan;

private:
    QPointer<QObject> m_panelObject;
    ChangeDialogPanel* m_panel;
    QString m_message;
    QPointer<QLabel> m_messageLabel;
    QPointer<QTableWidget> m_rows;
};

/// Tells the user which inputs of a comparison without editable content changed on disk or
/// went missing, and offers Reload (only when none is missing), Keep (the default, also when
/// the window is closed) and Close.
class KELVANE_COMPARE_CHOICE_EXPORT InputsChangedDialog : public ChangeDialogBase
{
    Q_OBJECT
public:
    static const QString RELOAD_TEXT;
    static const QString KEEP_TEXT;
    static const QString CLOSE_TEXT;

    InputsChangedDialog(QWidget* parent, ChangeDialogPanel& panel, InputChangeScan scan);
    ~InputsChangedDialog() override;

    InputsChangedChoice outcome() const { return result<InputsChangedChoice>(); }
    void addButtons() override;
    void createContents(QWidget* area) override;
    void buildShellDialog() override;
};

/// Lets the user settle each input of an editable comparison: an input that went missing
/// is written again from the user's version; one that changed on disk or holds edits keeps
/// either the user's version (written over the file) or the file's (taken when Apply
/// reloads). An embedded comparison previews the file against the user's version. Apply
/// stays disabled, and the window cannot be closed, while an input is missing; Close then
/// ends the comparison.
class KELVANE_COMPARE_CHOICE_EXPORT ChangesReviewDialog : public ChangeDialogBase
{
    Q_OBJECT
public:
    static const QString APPLY_TEXT;
    static const QString CLOSE_TEXT;
    static const QString MISSING_WARNING;
    static const QString SETTLED_TEXT;
    static const QString SAVE_AS_TEXT;

    /// `review`: the same panel's side that writes the user's versions.
    ChangesReviewDialog(QWidget* parent, ChangeDialogPanel& panel, ChangeReviewPanel& review,
                        InputChangeScan scan);
    ~ChangesReviewDialog() override;

    ReviewChoice outcome() const { return result<ReviewChoice>(); }
    bool takeFile(int index) const { return m_takeFile.value(index); }
    bool anyTakeFile() const { return m_takeFile.contains(true); }
    /// The file's version replaces the user's for row `index` when Apply reloads.
    void takeFileVersion(const QString& message, int index);
    /// Writes the user's version of row `index` to `target`, which becomes the input. False
    /// (the row unsettled, the failure shown) when the write fails.
    bool keepMyVersion(const QString& message, const Core::FileItem& target, int index);
    /// Runs a row's action after the user confirmed it: RecreateInput for a missing input,
    /// else the resolution of that kind.
    void resolve(int index, std::optional<ResolveKind> kind);
    /// "Save as" of row `index`: asks for a file through the program's save chooser,
    /// starting at the input; the user's version is written to the chosen file, which
    /// becomes the input. Nothing when the user chooses nothing.
    void saveInputAs(int index);
    /// "Save a copy, then apply": asks for a file, starting at the input, copies the
    /// version that the resolution loses into it (the file for OVERWRITE_FILE, the user's
    /// version for TAKE_FILE), then resolves. A failed copy is shown and resolves nothing.
    void saveCopyThenResolve(int index, ResolveKind kind);

    QPushButton* applyButton() const { return m_apply; }
    QLabel* statusLabel() const { return m_status; }
    /// The actions of row `index`: recreate for a missing input, else overwrite and take.
    QList<QAction*> rowActions(int index) const { return m_actions.value(index); }
    /// The "save as" action of row `index`, which stays enabled once the row is settled.
    QAction* saveAsAction(int index) const { return m_saveAs.value(index); }
    /// The preview of the shown row; null when no input changed or holds edits.
    QStackedWidget* preview() const { return m_preview; }

    void addButtons() override;
    void createContents(QWidget* area) override;
    /// Refused while Apply is disabled.
    void close() override;

private:
    void settle(int index, const QString& message);
    void updateApply();
    QWidget* previewPage(int index, bool compare);
    /// A preview page that says something in place of a comparison.
    QWidget* notePage(const QString& text);
    void confirmResolve(int index, ResolveKind kind);
    /// The panel's writing side; null once the panel is gone.
    ChangeReviewPanel* review() const { return panel() ? m_review : nullptr; }

    ChangeReviewPanel* m_review;
    QList<bool> m_takeFile;
    QList<bool> m_settled;
    QList<QList<QAction*>> m_actions;
    QList<QAction*> m_saveAs;
    QPointer<QPushButton> m_apply;
    QPointer<QLabel> m_status;
    QPointer<QStackedWidget> m_preview;
};

/// Asks before a row's resolution is carried out, naming the input: save a copy of the
/// version about to be lost and then apply, Apply, or Cancel (the default). `withEdits`:
/// whether the comparison holds unsaved edits of the input, which taking the file loses.
class KELVANE_COMPARE_CHOICE_EXPORT ResolveChangeDialog : public Ui::ShellDialogVariant
{
    Q_OBJECT
public:
    static const QString SAVE_COPY_TEXT;

    ResolveChangeDialog(QWidget* parent, ResolveKind kind, const QString& inputName,
                        bool withEdits = true);
    ~ResolveChangeDialog() override;

    ResolveChoice outcome() const { return result<ResolveChoice>(); }
    QString text() const;
    QString getTitle() const override;
    std::optional<QSize> getInitialSize() const override { return std::nullopt; }
    void addButtons() override;
    void createContents(QWidget* area) override;

private:
    ResolveKind m_kind;
    QString m_name;
    bool m_withEdits;
};

} // namespace Kelvane::Compare

Q_DECLARE_METATYPE(Kelvane::Compare::InputsChangedChoice)
Q_DECLARE_METATYPE(Kelvane::Compare::ReviewChoice)
Q_DECLARE_METATYPE(Kelvane::Compare::ResolveChoice)
