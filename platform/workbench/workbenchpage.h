#pragma once

#include "editorreference.h"
#include "workbenchpart.h"

#include <platform/workbench/workbench_export.h>

#include <QObject>
#include <QPointer>
#include <QString>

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
    /// Closes the editor; with `save`, a dirty editor asks first (save, discard or cancel).
    /// False when the editor stays open (cancelled, or still dirty after saving).
    bool closeEditor(EditorPart* editor, bool save);
    /// Closes the view.
    void hideView(ViewPart* view);
    /// Closes every part, editors asking as closeEditor does; false when one stays open.
    bool closeAllParts(bool save);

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
    bool askToSave(EditorPart& editor);

    WorkbenchWindow& m_window;
    QTabWidget& m_editorArea;
    std::vector<std::unique_ptr<Entry>> m_entries;
    QPointer<WorkbenchPart> m_activePart;
};

} // namespace Kelvane::Workbench
