#pragma once

#include <core/compare/choice/changedialogpanel.h>
#include <core/compare/choice/inputcomparisonpanel.h>

class QIODevice;

namespace Kelvane::Core {
class StreamEntry;
}

namespace Kelvane::Compare {

class LoadedContents;

/// A panel whose differ shows the inputs' content and may edit it: every load reads each
/// input once (loadedContent) before the differ's own loader runs; save (Ctrl+S) writes the
/// edited inputs back atomically, and never over an input that changed on disk since it
/// was loaded; review (Ctrl+Shift+S) lets the user decide about changed inputs.
class KELVANE_COMPARE_CHOICE_EXPORT ContentComparisonPanel : public InputComparisonPanel,
                                                             public ChangeReviewPanel
{
    Q_OBJECT
public:
    ContentComparisonPanel(ComparisonHost& host, const FileItems& inputs,
                           const DifferChoice& choice);
    ContentComparisonPanel(bool saveable, ComparisonHost& host, const FileItems& inputs,
                           const DifferChoice& choice);
    ~ContentComparisonPanel() override;

    /// Saves every input, unless one changed on disk: then the change dialog opens with a
    /// message and nothing is written.
    void save(Core::ProgressMonitor& monitor) override;
    /// Save and review, a separator, then the given elements (nothing in front when
    /// embedded).
    void setContributions(const QList<QAction*>& contributions) override;
    void setInputDirty(bool dirty, int index) override;
    /// What the current load's input steps read. A new one is made by every load just
    /// before createLoader() is called: a loader takes it there and reads it on its own
    /// thread, where every input's content is ready (the steps run first). UI thread.
    const std::shared_ptr<LoadedContents>& loadedContents() const { return m_loaded; }
    /// The content of input `index` as the current load read it; null before.
    std::shared_ptr<Core::StreamEntry> loadedContent(int index) const;
    /// Writes input `index` into `target` through its atomic output stream and makes
    /// `target` the input. A failure is shown and leaves the input dirty and the file whole.
    /// Returns whether it was written.
    bool saveInput(const Core::FileItem& target, int index) override;
    /// Writes the current content of input `index` into a new local temporary file of the
    /// input's name, given the input's recorded time. Throws CoreFailure.
    Core::FileItem writeSnapshot(int index) override;

    /// Whether input `index` can be written where it is, as the current load found it
    /// (LoadedContents::isWritable); false before the load. A differ shows an input that
    /// can't be written read-only; Save never writes it.
    bool isInputWritable(int index) const;

    bool isSaveable() const { return m_saveable; }
    QAction* saveAction() const { return m_saveAction; }
    QAction* reviewAction() const { return m_reviewAction; }

protected:
    /// The differ's own loading, run after every input has been read: it reads the inputs
    /// through loadedContents() (taken along when made, since the panel may be gone by
    /// the time it runs), never through the items again.
    virtual std::shared_ptr<Core::TaskBase> createLoader() = 0;
    /// Writes the current (possibly edited) content of input `index`. Throws CoreFailure.
    virtual void writeContent(QIODevice& stream, int index) = 0;
    std::shared_ptr<Core::TaskBase> createLoadingTask() override;
    /// The ChangesReviewDialog.
    ChangeDialogBase* createChangeDialog(const InputChangeScan& scan, QWidget* parent) override;
    /// Apply: nothing when no input takes the file's version; otherwise reloads every input,
    /// an input with unsaved edits from a snapshot of the user's version, and then puts the
    /// list's items back as the inputs. Close: closes the comparison.
    void applyChangeDialog(ChangeDialogBase& dialog) override;
    /// Opens the review dialog with a fresh scan, also when nothing changed on disk; nothing
    /// while a load is going on.
    void review();

private:
    bool m_saveable;
    std::shared_ptr<LoadedContents> m_loaded;
    QAction* m_saveAction = nullptr;
    QAction* m_reviewAction = nullptr;
    QAction* m_separator = nullptr;
};

} // namespace Kelvane::Compare
