#pragma once

#include <core/compare/choice/changedialogpanel.h>
#include <core/compare/choice/comparisonpanel.h>
#include <core/compare/choice/inputchangescan.h>
#include <core/services/tasks/stopwatch.h>
#include <core/services/tasks/wallclock.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class QLabel;
class QProgressBar;
class QTimer;
class QTableView;

namespace Kelvane::Core {
class FileItem;
class StreamEntry;
class TaskBase;
} // namespace Kelvane::Core

namespace Kelvane::Choice {
class InputListPanel;
}

namespace Kelvane::Ui {
class TaskStatusPanel;
}

namespace Kelvane::Compare {

class ChangeDialogBase;

/// A panel that lists its inputs above its content, loads them in the background (progress
/// shows only for loads longer than a second, and a failed load shows its message), offers
/// reload (F5) and options (F12), and checks on every activation whether the inputs
/// changed on disk.
class KELVANE_COMPARE_CHOICE_EXPORT InputComparisonPanel : public ComparisonPanel,
                                                           public ActivationAware,
                                                           public ChangeDialogPanel
{
    Q_OBJECT
public:
    /// How long a load runs before its progress shows.
    static constexpr int STATUS_DELAY_MS = 1000;
    /// How often the status step looks at the clock.
    static constexpr int STATUS_POLL_MS = 50;
    /// Activations closer together than this check the inputs once.
    static constexpr double RECHECK_SECONDS = 0.1;

    InputComparisonPanel(ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice);
    ~InputComparisonPanel() override;

    void activate() override;
    /// Stores the given elements, a separator, reload and options.
    void setContributions(const QList<QAction*>& contributions) override;
    /// Starts a check of the inputs on disk, unless one ran less than 0.1 s ago or a load
    /// is going on (it records the inputs anew); a check that a load overtakes shows nothing.
    virtual void checkInputsChanged();
    /// The options action: the differ choice dialog for these inputs with the panel's
    /// choice shown, opened without waiting. On OK, after confirming the loss of unsaved
    /// changes, the same differ type reloads with the new settings; another type closes
    /// this comparison and opens the inputs anew with it.
    void showOptions();
    void onActivated() override { checkInputsChanged(); }
    /// Reloads; `completion` runs on the UI thread after the load, however it ended.
    virtual void reload(std::function<void()> completion = {});
    /// Stores the input's dirty flag and gives the host whether any input is dirty.
    virtual void setInputDirty(bool dirty, int index);
    /// Asks whether to drop unsaved changes without waiting for the answer (a nested event
    /// loop would let posted steps and a closing window reach the panel meanwhile).
    /// `discard` runs on yes, at once when there are none, and never once the panel is gone.
    void confirmDiscard(std::function<void()> discard);

    /// The status panel between the input list and the content.
    Ui::TaskStatusPanel* statusPanel() const { return m_statusPanel; }
    /// The failure text of the status panel.
    QLabel* statusLabel() const;
    QWidget* contentArea() const { return m_contentArea; }
    /// The list of the inputs above the content, and its table.
    Choice::InputListPanel* inputList() const { return m_inputList; }
    QTableView* inputTable() const { return m_inputTable; }
    QAction* reloadAction() const { return m_reloadAction; }
    QAction* optionsAction() const { return m_optionsAction; }
    /// Whether a load runs or has ended without the panel having taken its result yet.
    bool isLoading() const;
    /// The panel as its change dialogs watch it.
    QObject& panelObject() override { return *this; }
    const FileItems& inputs() const override { return ComparisonPanel::inputs(); }
    /// The records of the inputs (UI thread).
    QList<InputRecord> records() const override;
    /// Reads the inputs' entries now and compares them with the records.
    InputChangeScan scanInputs() const;
    /// Reads input `index`'s entry now and stores it as the input's record.
    void recordInput(int index);
    /// Stores input `index` as the scan read it as the input's record.
    void recordInput(int index, const InputChangeScan& scan) override;
    /// Whether a scan started by scanThenShowChangeDialog is running.
    bool isScanning() const { return bool(m_scanTask); }
    /// The change dialog shown now; null when none is.
    ChangeDialogBase* changeDialog() const;

    /// The clock of the change watch; tests give their own.
    void setClock(Core::WallClock::Source clock);

Q_SIGNALS:
    /// The options dialog has opened (tests answer it).
    void optionsShown(QWidget* dialog);
    /// A change dialog has opened.
    void changeDialogShown(Kelvane::Compare::ChangeDialogBase* dialog);
    /// A load ended; `ok` when the content was built.
    void loadEnded(bool ok);

protected:
    /// Builds the differ's controls in the content area after a successful load.
    virtual void createContents(QWidget& contentArea) = 0;
    virtual QString titleImage() const = 0;
    virtual std::shared_ptr<Core::TaskBase> createLoadingTask() = 0;
    /// Opens the change dialog for the scan without waiting (unless one is open already),
    /// `message` above its rows when not empty, and applies its outcome once it has closed.
    virtual void showChangeDialog(const QString& message, const InputChangeScan& scan);
    /// Scans the inputs on a worker, then opens the change dialog for the scan as
    /// showChangeDialog does, also when nothing changed. A scan still running after the
    /// status delay shows on the status panel, whose stop button ends it; a stopped scan,
    /// or one that a load overtook, opens nothing. Nothing while a load or another scan is
    /// going on.
    void scanThenShowChangeDialog(const QString& message);
    /// The dialog for the scan: here the InputsChangedDialog.
    virtual ChangeDialogBase* createChangeDialog(const InputChangeScan& scan, QWidget* parent);
    /// Applies the closed dialog's outcome: Reload, Keep (the changed and missing inputs
    /// count as unsaved) or Close.
    virtual void applyChangeDialog(ChangeDialogBase& dialog);
    /// Called after the content has been built and after each activation.
    virtual void contentShown() { }
    virtual void panelTitle();
    /// Builds the layout and starts the first load; the last call of a concrete panel's
    /// constructor.
    void createPanelControls();
    const std::shared_ptr<PanelLoadState>& loadState() const { return m_state; }
    /// Shows the records in the input list.
    void refreshInputList();
    /// A callback for any thread that refreshes the input list later on the UI thread
    /// (unless the panel is gone by then).
    std::function<void()> inputListRefresher();
    /// The entries the opening read and handed on, for the first load only: none later.
    FileEntries takeHandedOnEntries() { return std::exchange(m_handedOn, {}); }

private:
    void applyOptions(const DifferChoice& chosen);
    void applyConfirmedOptions(const DifferChoice& chosen);
    void cancelLoad();
    void replaceContentArea();
    void showStatus();
    void loadFinished(const std::shared_ptr<Core::TaskBase>& task,
                      const std::function<void()>& completion);
    void endLoad(const std::function<void()>& completion, bool ok);
    void cancelScan();
    void showScanStatus();
    void scanFinished(const std::shared_ptr<Core::TaskBase>& task, quint64 load,
                      const QString& message);

    Choice::InputListPanel* m_inputList = nullptr;
    QTableView* m_inputTable = nullptr;
    Ui::TaskStatusPanel* m_statusPanel = nullptr;
    QTimer* m_statusTimer = nullptr;
    qint64 m_loadStart = 0;
    QWidget* m_contentArea = nullptr;
    QAction* m_reloadAction = nullptr;
    QAction* m_optionsAction = nullptr;
    QAction* m_separator = nullptr;
    Core::WallClock::Source m_clock = Core::WallClock::system();
    Core::Stopwatch m_stopwatch;
    std::shared_ptr<Core::TaskBase> m_loadingTask;
    quint64 m_loadNumber = 0;
    /// From the start of a load until the panel has taken its result on the UI thread.
    bool m_loadPending = false;
    std::shared_ptr<PanelLoadState> m_state;
    FileEntries m_handedOn;
    QPointer<ChangeDialogBase> m_changeDialog;
    /// The scan of scanThenShowChangeDialog, from its start until the panel has taken its
    /// result, and its status step.
    std::shared_ptr<Core::TaskBase> m_scanTask;
    QTimer* m_scanTimer = nullptr;
    qint64 m_scanStart = 0;
};

} // namespace Kelvane::Compare
