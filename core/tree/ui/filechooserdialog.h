#pragma once

#include "filebrowserpanel.h"

#include <core/services/failures/enums.h>
#include <core/services/vfs/chooserenums.h>
#include <core/services/vfs/fileitem.h>
#include <core/tree/ui/treeui_export.h>
#include <core/ui/kit/shelldialog.h>
#include <core/ui/kit/shelldialogvariant.h>

#include <QList>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Kelvane::Core {
class FlagProgress;
class ItemNotifier;
class ProgressMonitor;
} // namespace Kelvane::Core

namespace Kelvane::Ui {
class PickListPopup;
}

namespace Kelvane::Tree {

/// What a file dialog is for: a free browse window, choosing an existing item, or choosing
/// or naming one (to save into).
KELVANE_ENUM(ChooserMode, BROWSE, OPEN, SAVE)
/// The answer of the overwrite question.
KELVANE_ENUM(OverwriteChoice, BACKUP_AND_REPLACE, REPLACE, CANCEL)

/// A browser with a name row below it, for choosing or naming one file or folder. A typed
/// name that no entry has is created in the shown folder when it is chosen: at once on the
/// local disk, on a worker thread (with a busy cursor) on any other file system, where a
/// create may wait for the network. A name that could leave the folder ("a/b", "..") or
/// that belongs to an entry of the other kind is refused in the panel, which creates
/// nothing. UI thread.
class KELVANE_CORE_TREE_UI_EXPORT FileChooserPanel : public FileBrowserPanel
{
    Q_OBJECT
public:
    using Done = std::function<void(const QList<Core::FileItem>& items)>;

    /// Throws UncheckedFailure for ANY_KIND.
    FileChooserPanel(QWidget* parent, Core::ChooserItemKind itemKind, Core::ItemNotifier& loader,
                     const Core::FileItem& start);
    ~FileChooserPanel() override;

    /// Puts the text into the name field and selects the entry of that name.
    void setName(const QString& text);
    QString name() const;
    /// The entry of the shown folder whose name is the typed one; none for no entry. Throws
    /// IllegalArgument, quoting the name, when it is an entry of the other kind.
    std::optional<Core::FileItem> existingMatch() const;
    /// Hands `done` the chosen items: nothing for an empty name, the existing entry, or a
    /// new entry made for the name. A refused name or a failed create is shown in the panel
    /// and `done` is not called. `done` may run before this returns (local disk).
    void chooseItems(Done done);
    /// Whether a create runs on the worker.
    bool isBusy() const { return m_busy; }
    /// The refusal or failure shown under the name row; empty when none.
    QString message() const;
    /// Shows a refusal or failure under the name row (an empty text hides it).
    void showMessage(const QString& text);
    /// How long a long work runs before its progress window shows, as elsewhere.
    static constexpr int PROGRESS_DELAY_MS = 1000;
    /// Runs the work at once on the local disk, elsewhere on a worker thread with a busy
    /// cursor and the panel disabled; `then` gets null or the work's failure on the UI
    /// thread (not at all once the panel is gone). A work named by `longWork` (a copy of a
    /// whole file) runs on a worker wherever it is, and a progress window that names it
    /// shows once it has run for PROGRESS_DELAY_MS. With a `stop` flag the window has a
    /// Cancel that clears the flag; the work asks it and ends early as it sees fit.
    void runFileWork(const Core::FileItem& where, std::function<void()> work,
                     std::function<void(std::exception_ptr)> then,
                     const QString& longWork = QString(),
                     std::shared_ptr<Core::FlagProgress> stop = nullptr);
    /// The progress window of the long work under way; null until its delay has passed.
    QProgressDialog* workProgress() const { return m_progress; }

    QLineEdit* nameField() const { return m_name; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    Ui::PickListPopup* namePopup() const { return m_namePopup; }

Q_SIGNALS:
    void okPressed();
    void cancelPressed();

private:
    void fillNamePopup();

    QLineEdit* m_name = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_message = nullptr;
    Ui::PickListPopup* m_namePopup = nullptr;
    bool m_busy = false;
    QPointer<QProgressDialog> m_progress;
};

/// The program's own file dialog over every file system: a browse window (not modal; a
/// double-clicked file opens as a comparison), or a modal dialog that chooses an existing
/// item (OPEN) or chooses or names one (SAVE). UI thread.
class KELVANE_CORE_TREE_UI_EXPORT FileChooserDialog : public Ui::ShellDialog
{
    Q_OBJECT
public:
    /// The title of a browse window.
    static const QString BROWSE_TITLE;
    /// The title of the compare chooser; %1 is the item's name.
    static const QString COMPARE_TITLE;
    /// What OK says when a dialog that chooses a file has no file chosen.
    static const QString CHOOSE_A_FILE;

    /// A dialog; without a start item it starts in the home folder. Throws UncheckedFailure
    /// for a BROWSE dialog that is not over ANY_KIND with MULTIPLE, and for a SAVE dialog
    /// over ANY_KIND.
    FileChooserDialog(QWidget* parent, ChooserMode mode, Core::ChooserSelection selection,
                      Core::ChooserItemKind itemKind, const std::optional<Core::FileItem>& start,
                      const QString& title);
    ~FileChooserDialog() override;

    /// Gets the chosen item; none when nothing or more than one was chosen.
    using Chosen = std::function<void(const std::optional<Core::FileItem>& item)>;
    /// Opens a dialog of one item and returns it at once; it goes when closed, and
    /// `chosen` runs from the event loop after that, unless the parent is gone by then.
    static FileChooserDialog* chooseItem(ChooserMode mode, Core::ChooserItemKind itemKind,
                                         const std::optional<Core::FileItem>& start,
                                         const QString& title, QWidget* parent, Chosen chosen);
    /// Opens a browse window over all items and returns at once; it goes when closed.
    static FileChooserDialog* openBrowserWindow(const std::optional<Core::FileItem>& start,
                                                QWidget* parent);
    /// Opens a dialog, starting at the item, that picks what to compare the item with, and
    /// returns at once; when one item is chosen, the comparison of the two opens through
    /// the browser's hooks. The file menus' "compare with" command.
    static FileChooserDialog* openCompareChooser(const Core::FileItem& item, QWidget* parent);
    /// The folder a dialog without a start item starts in: the user's home folder.
    static Core::FileItem defaultStart();

    /// Only in SAVE: puts the name into the name field. Throws CoreFailure otherwise.
    void setInitialName(const QString& text);
    /// The chosen items; empty until the dialog is accepted.
    const QList<Core::FileItem>& result() const { return m_result; }
    ChooserMode mode() const { return m_mode; }
    /// The browser (a FileChooserPanel in SAVE); null before the dialog is built.
    FileBrowserPanel* panel() const { return m_panel.data(); }
    FileChooserPanel* chooserPanel() const;
    Core::ItemNotifier& loader() const { return *m_loader; }

    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    QIcon getImage() const override;
    void createContents(QWidget* area) override;
    void addButtons() override;

    /// Takes the chosen items and closes (for a SAVE dialog: once they are made). With no
    /// row chosen, an OPEN dialog takes the folder shown, or, when it chooses a file, says
    /// so and stays open.
    virtual void accept();
Q_SIGNALS:
    /// The dialog closed with these chosen items (none when cancelled).
    void finished(const QList<Core::FileItem>& result);

protected:
    /// A closed dialog is hidden: then it tells who waits for it, once.
    void hideEvent(QHideEvent* event) override;
    void finish(const QList<Core::FileItem>& items);
    void defaultSelection();

private:
    ChooserMode m_mode;
    Core::ChooserSelection m_selection;
    Core::ChooserItemKind m_itemKind;
    Core::FileItem m_start;
    QString m_title;
    std::unique_ptr<Core::ItemNotifier> m_loader;
    QPointer<FileBrowserPanel> m_panel;
    QList<Core::FileItem> m_result;
    QString m_initialName;
    bool m_finished = false;
};

/// The save-as dialog: chooses the file that a source's content is to be written to, and
/// asks before an existing file is replaced; "back up and replace" first copies the file
/// to a new file of a free name beside it, made exclusively and written atomically. A
/// backup that fails keeps the dialog open and leaves the file as it was. Writing the
/// source is the caller's task.
class KELVANE_CORE_TREE_UI_EXPORT FileChooserDialogVariant : public FileChooserDialog
{
    Q_OBJECT
public:
    FileChooserDialogVariant(QWidget* parent, const Core::FileItem& start,
                             const Core::FileItem& source);

    /// A name next to the item that no entry of its folder has: "<name>.backup", then
    /// "<name>.backup2", "<name>.backup3" and so on. Lists the folder (blocking: a worker's
    /// or the local disk's call).
    static Core::FileItem uniqueName(const Core::FileItem& item);
    /// What the chooser says when the user cancelled the backup before replacing.
    static const QString BACKUP_CANCELLED;
    /// Copies the item's content into a new file of a free name beside it, made with
    /// CREATE_FILE and written through the file system's output; returns the backup.
    /// Throws what the file system throws; a failed copy leaves no partial backup where
    /// the file system can delete it. The copy asks `monitor` between its chunks and, told
    /// to stop, ends as a failed one. Blocking.
    static Core::FileItem backUp(const Core::FileItem& item, Core::ProgressMonitor& monitor);
    /// Makes the save-as dialog the program's save chooser (Choice::SaveTargetChooser): a
    /// dialog opened under the parent, with the target's name preset for a file start,
    /// whose closing hands over the chosen file. The program calls it once at start.
    static void installAsSaveTargetChooser();
    /// Asks what to do with an existing target; CANCEL when closed otherwise. Set by tests.
    using Question = std::function<OverwriteChoice(FileChooserDialogVariant& dialog,
                                                   const Core::FileItem& target)>;
    void setOverwriteQuestion(Question question) { m_question = std::move(question); }

    const Core::FileItem& source() const { return m_source; }
    void accept() override;

private:
    /// Asks without waiting; `answered` runs from the event loop once the question closed.
    void ask(const Core::FileItem& target, std::function<void(OverwriteChoice)> answered);
    void actOn(const Core::FileItem& target, OverwriteChoice choice);

    Core::FileItem m_source;
    Question m_question;
};

/// Asks whether an existing file is to be replaced by the source, showing the two side by
/// side: Back up and replace, Replace, Cancel. UI thread.
class KELVANE_CORE_TREE_UI_EXPORT OverwriteDialog : public Ui::ShellDialogVariant
{
    Q_OBJECT
public:
    OverwriteDialog(QWidget* parent, Core::FileItem target, Core::FileItem source);
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    QIcon getImage() const override;
    void createContents(QWidget* area) override;
    void addButtons() override;
    OverwriteChoice answer() const;

private:
    Core::FileItem m_target;
    Core::FileItem m_source;
};

} // namespace Kelvane::Tree
