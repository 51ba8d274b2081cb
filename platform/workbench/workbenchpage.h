#pragma once

#include "editorreference.h"
#include "workbenchpart.h"

#include <platform/workbench/workbench_export.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTabWidget;
class QWidget;

namespace Kelvane::Workbench {

class EditorInput;
class EditorPart;
class ViewPart;
class WorkbenchWindow;

/// The parts of one window, shown as closable, movable tabs of its editor area. New parts
/// open next to the active one. A dirty editor's tab carries a leading "*", and closing it
/// asks whether to save. Signals tell when a part becomes active or stops being active.
/// Each part is owned by its tab's control. UI thread only.
class KELVANE_WORKBENCH_EXPORT WorkbenchPage : public QObject
{
    Q_OBJECT

public:
    WorkbenchPage(WorkbenchWindow& window, QTabWidget& editorArea);
    ~WorkbenchPage() override;

    WorkbenchWindow& getWorkbenchWindow() const { return m_window; }
    QTabWidget& getEditorArea() const { return m_editorArea; }

    /// Opens a new editor of the id registered with the workbench for the input and, when
    /// asked, activates it. Throws PartInitFailure for an unknown id or a refused input;
    /// then nothing is opened.
    EditorPart* openEditor(std::unique_ptr<EditorInput> input, const QString& editorId,
                           bool activate = true);
    /// Brings the view of the id to the front, opening it first when it is not open.
    /// Throws PartInitFailure for an unknown id.
    ViewPart* showView(const QString& viewId);
    /// The open view of the id, or null.
    ViewPart* findView(const QString& viewId) const;

    /// The open editors, in tab order.
    std::vector<EditorReference> getEditorReferences() const;
    std::vector<EditorPart*> getEditors() const;
    /// Every open part, in tab order.
    std::vector<WorkbenchPart*> getParts() const;
    /// The active part, or null when none is open.
    WorkbenchPart* getActivePart() const { return m_activePart.data(); }
    EditorPart* getActiveEditor() const;

    /// Brings the part's tab to the front, makes it the active part and gives it the focus.
    void activate(WorkbenchPart* part);
    /// Gets whether what was to close has closed.
    using Closed = std::function<void(bool closed)>;

    /// Closes the editor; with `save`, a dirty editor asks first (save, discard or cancel)
    /// and returns without waiting for the answer. `closed` runs with false when the editor
    /// stays open (cancelled, or still dirty after saving): at once when nothing is asked,
    /// otherwise from the event loop once the question has gone; never once the page is.
    void closeEditor(EditorPart* editor, bool save, Closed closed = {});
    /// Closes the view.
    void hideView(ViewPart* view);
    /// Closes every part once each dirty editor has been asked as closeEditor asks, one
    /// after the other; a Cancel leaves every part open. `closed` runs as there.
    void closeAllParts(bool save, Closed closed = {});

Q_SIGNALS:
    void partActivated(Kelvane::Workbench::WorkbenchPart* part);
    void partDeactivated(Kelvane::Workbench::WorkbenchPart* part);

private:
    struct Entry;

    void addPart(std::unique_ptr<WorkbenchPart> part, QWidget* container, bool activate);
    QWidget* createControl(WorkbenchPart& part);
    Entry* entryOf(const WorkbenchPart* part) const;
    Entry* entryAt(int index) const;
    void updateTab(const WorkbenchPart* part);
    void setActivePart(WorkbenchPart* part);
    void removePart(WorkbenchPart* part);
    /// Asks whether to save the editor and returns at once; `answered` gets whether the
    /// editor may close (saved, or its changes dropped).
    void askToSave(EditorPart& editor, Closed answered);
    /// Asks the editors from `next` on that still need it, one after the other; `done` gets
    /// false at the first that must stay open, true once all may close.
    void askEach(std::vector<QPointer<EditorPart>> editors, std::size_t next, Closed done);

    WorkbenchWindow& m_window;
    QTabWidget& m_editorArea;
    std::vector<std::unique_ptr<Entry>> m_entries;
    QPointer<WorkbenchPart> m_activePart;
};

} // namespace Kelvane::Workbench
