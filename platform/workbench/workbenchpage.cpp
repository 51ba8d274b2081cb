/*
 * Manages the parts shown as tabs of one editor area: opens them from registered factories, tracks
 * the active one and closes them, asking about unsaved editors first. Each part has an entry that
 * pairs it with the container widget of its tab, and lookups go from part or tab index to that
 * entry. Tab signals and direct calls meet in setActivePart, which alone changes the active part
 * and announces it. Closing is asynchronous when a question is needed: the answer arrives through
 * a callback, so the state is checked again before a part is removed.
 */
#include "workbenchpage.h"

#include "editorinput.h"
#include "editorpart.h"
#include "partinitfailure.h"
#include "partsite.h"
#include "viewpart.h"
#include "workbench.h"
#include "workbenchwindow.h"

#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace Kelvane::Workbench {

// Links a part to its tab's widget. Both pointers turn null when their object is deleted, so an
// entry can outlast either and readers have to test them.
struct WorkbenchPage::Entry
{
    QPointer<WorkbenchPart> part;
    QPointer<QWidget> container;
};

WorkbenchPage::WorkbenchPage(WorkbenchWindow& window, QTabWidget& editorArea)
    : m_window(window)
    , m_editorArea(editorArea)
{
    m_editorArea.setTabsClosable(true);
    m_editorArea.setMovable(true);
    m_editorArea.setDocumentMode(true);
    // Also fires when tabs are inserted or removed, not just on a click. An empty tab widget
    // reports index -1, for which no entry is found and nothing changes.
    connect(&m_editorArea, &QTabWidget::currentChanged, this, [this](int index) {
        if (Entry* entry = entryAt(index))
            setActivePart(entry->part.data());
    });
    connect(&m_editorArea, &QTabWidget::tabCloseRequested, this, [this](int index) {
        Entry* entry = entryAt(index);
        if (!entry)
            return;
        if (auto* editor = qobject_cast<EditorPart*>(entry->part.data()))
            closeEditor(editor, true);
        else if (auto* view = qobject_cast<ViewPart*>(entry->part.data()))
            hideView(view);
    });
}

WorkbenchPage::~WorkbenchPage()
{
    // The parts are told before their controls go, whatever way the window ends.
    for (const auto& entry : m_entries) {
        // Part pointers may already be null if the tab widget was destroyed before the page.
        if (entry->part)
            entry->part->dispose();
    }
}

// Makes a new editor on each call, without looking for one that already shows the same input. The
// page is changed only by addPart at the end: if init or createPartControl throws, the unique_ptr
// destroys the editor and no tab is left behind.
EditorPart* WorkbenchPage::openEditor(std::unique_ptr<EditorInput> input, const QString& editorId,
                                      bool activate)
{
    const Workbench::EditorFactory factory = m_window.getWorkbench().editorFactory(editorId);
    std::unique_ptr<EditorPart> editor = factory ? factory() : nullptr;
    if (!editor)
        throw PartInitFailure(tr("No editor is registered under the id \"%1\".").arg(editorId));
    auto* site = new PartSite(editorId, *this, editor.get());
    editor->init(*site, std::move(input));
    QWidget* container = createControl(*editor);
    // Kept because the unique_ptr is empty once addPart has taken the part.
    EditorPart* opened = editor.get();
    addPart(std::move(editor), container, activate);
    return opened;
}

ViewPart* WorkbenchPage::showView(const QString& viewId)
{
    // Searching before the factory runs is what keeps a view id to one instance on the page.
    if (ViewPart* open = findView(viewId)) {
        activate(open);
        return open;
    }
    const Workbench::ViewFactory factory = m_window.getWorkbench().viewFactory(viewId);
    std::unique_ptr<ViewPart> view = factory ? factory() : nullptr;
    if (!view)
        throw PartInitFailure(tr("No view is registered under the id \"%1\".").arg(viewId));
    auto* site = new PartSite(viewId, *this, view.get());
    view->init(*site);
    QWidget* container = createControl(*view);
    ViewPart* opened = view.get();
    addPart(std::move(view), container, true);
    return opened;
}

// Compares the id held by the part's site, so a view without a site is passed over, as are
// editors, even one registered under the same id.
ViewPart* WorkbenchPage::findView(const QString& viewId) const
{
    for (const auto& entry : m_entries) {
        auto* view = qobject_cast<ViewPart*>(entry->part.data());
        if (view && view->getSite() && view->getSite()->getId() == viewId)
            return view;
    }
    return nullptr;
}

std::vector<EditorReference> WorkbenchPage::getEditorReferences() const
{
    std::vector<EditorReference> references;
    for (EditorPart* editor : getEditors())
        references.emplace_back(editor);
    return references;
}

std::vector<EditorPart*> WorkbenchPage::getEditors() const
{
    std::vector<EditorPart*> editors;
    for (WorkbenchPart* part : getParts()) {
        if (auto* editor = qobject_cast<EditorPart*>(part))
            editors.push_back(editor);
    }
    return editors;
}

// Walks the tabs rather than the entries, since tabs can be dragged. Parts opened in the order A,
// B, C with C then dragged to the front come back as C, A, B.
std::vector<WorkbenchPart*> WorkbenchPage::getParts() const
{
    std::vector<WorkbenchPart*> parts;
    for (int index = 0; index < m_editorArea.count(); ++index) {
        if (Entry* entry = entryAt(index))
            parts.push_back(entry->part.data());
    }
    return parts;
}

// Null while a view is active, even if editors are open.
EditorPart* WorkbenchPage::getActiveEditor() const
{
    return qobject_cast<EditorPart*>(m_activePart.data());
}

void WorkbenchPage::activate(WorkbenchPart* part)
{
    Entry* entry = entryOf(part);
    if (!entry)
        return;
    // Switching tabs reports the part through currentChanged, but no signal comes when the tab is
    // current already; the next call covers that case and returns early in the other.
    m_editorArea.setCurrentWidget(entry->container.data());
    setActivePart(part);
    part->setFocus();
}

// Calls back before returning when nothing has to be asked, otherwise after the user has answered.
// An editor that is not on this page counts as closed and reports true.
void WorkbenchPage::closeEditor(EditorPart* editor, bool save, Closed closed)
{
    const auto report = [closed = std::move(closed)](bool ok) {
        if (closed)
            closed(ok);
    };
    if (!entryOf(editor)) {
        report(true);
        return;
    }
    if (!save || !editor->isSaveOnCloseNeeded()) {
        removePart(editor);
        report(true);
        return;
    }
    // The editor may have been closed or deleted while the question was open, hence the guarded
    // pointer and the second lookup before removal.
    askToSave(*editor, [this, editor = QPointer<EditorPart>(editor), report](bool agreed) {
        if (agreed && editor && entryOf(editor))
            removePart(editor);
        report(agreed);
    });
}

void WorkbenchPage::hideView(ViewPart* view)
{
    if (entryOf(view))
        removePart(view);
}

void WorkbenchPage::closeAllParts(bool save, Closed closed)
{
    // Every unsaved part is asked about before any part closes: a Cancel on any of them
    // leaves every tab open, the unchanged ones too.
    std::vector<QPointer<EditorPart>> asked;
    // Without save the list stays empty, so askEach agrees at once and the parts close before this
    // call returns.
    if (save) {
        for (WorkbenchPart* part : getParts()) {
            if (auto* editor = qobject_cast<EditorPart*>(part))
                asked.emplace_back(editor);
        }
    }
    askEach(std::move(asked), 0, [this, closed = std::move(closed)](bool agreed) {
        if (agreed) {
            // getParts returns a separate vector, so removing tabs inside the loop does not
            // disturb the iteration.
            for (WorkbenchPart* part : getParts())
                removePart(part);
        }
        if (closed)
            closed(agreed);
    });
}

// Recurses through the answers, one question at a time. With A dirty, B unchanged and C dirty, it
// asks about A, skips B and asks about C; a Cancel on C yields false, though a save already made
// for A stands.
void WorkbenchPage::askEach(std::vector<QPointer<EditorPart>> editors, std::size_t next,
                            Closed done)
{
    // An editor closed or saved while an earlier one was asked about needs no question.
    while (next < editors.size()
           && !(editors[next] && entryOf(editors[next]) && editors[next]->isSaveOnCloseNeeded()))
        ++next;
    if (next == editors.size()) {
        done(true);
        return;
    }
    // Bound before the vector moves into the callback, which then carries the remaining editors to
    // the next step.
    EditorPart& editor = *editors[next];
    askToSave(
        editor,
        [this, editors = std::move(editors), next, done = std::move(done)](bool agreed) mutable {
            if (!agreed) {
                done(false);
                return;
            }
            askEach(std::move(editors), next + 1, std::move(done));
        });
}

// Takes ownership of the part and makes it a tab. The part's control must be complete by now, as
// inserting the tab can show it.
void WorkbenchPage::addPart(std::unique_ptr<WorkbenchPart> part, QWidget* container, bool activate)
{
    WorkbenchPart* added = part.release();
    // The tab's control owns the part from here on: closing the tab ends both.
    added->setParent(container);
    auto entry = std::make_unique<Entry>();
    entry->part = added;
    entry->container = container;
    // Recorded before the tab is inserted: the first tab becomes current at once, and the
    // currentChanged handler has to find its entry.
    m_entries.push_back(std::move(entry));
    connect(added, &WorkbenchPart::propertyChanged, this, [this, added](int) { updateTab(added); });

    // Next to the active part, so that something opened from a part lands beside it.
    const int index = m_editorArea.count() == 0 ? 0 : m_editorArea.currentIndex() + 1;
    // With three tabs and index 1 current, the new one goes to index 2. Its title stays blank
    // until updateTab, which needs the tab to exist.
    m_editorArea.insertTab(index, container, QString());
    updateTab(added);
    // A sole tab is current anyway, so it is activated even when the caller did not ask for it.
    if (activate || m_editorArea.count() == 1)
        this->activate(added);
}

QWidget* WorkbenchPage::createControl(WorkbenchPart& part)
{
    // The unique_ptr frees the half-built container if the part throws while filling it.
    auto container = std::make_unique<QWidget>();
    part.createPartControl(container.get());
    return container.release();
}

WorkbenchPage::Entry* WorkbenchPage::entryOf(const WorkbenchPart* part) const
{
    // Null is turned away first because it would match an entry whose part has been deleted.
    if (!part)
        return nullptr;
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [part](const auto& entry) { return entry->part == part; });
    return found == m_entries.end() ? nullptr : found->get();
}

WorkbenchPage::Entry* WorkbenchPage::entryAt(int index) const
{
    // QTabWidget gives null for an index out of range, which covers -1 as well; the test also
    // keeps null from matching an entry whose container is gone.
    QWidget* container = m_editorArea.widget(index);
    if (!container)
        return nullptr;
    const auto found
        = std::find_if(m_entries.begin(), m_entries.end(),
                       [container](const auto& entry) { return entry->container == container; });
    return found == m_entries.end() ? nullptr : found->get();
}

void WorkbenchPage::updateTab(const WorkbenchPart* part)
{
    Entry* entry = entryOf(part);
    if (!entry)
        return;
    const int index = m_editorArea.indexOf(entry->container.data());
    const auto* editor = qobject_cast<const EditorPart*>(part);
    // A dirty editor named "Notes" shows as "*Notes"; views never get the marker.
    const QString marker = editor && editor->isDirty() ? QStringLiteral("*") : QString();
    m_editorArea.setTabText(index, marker + part->getPartName());
    m_editorArea.setTabToolTip(index, part->getTitleToolTip());
    m_editorArea.setTabIcon(index, part->getTitleImage());
}

// Null means that no part is active. The new part is stored before either signal, so listeners
// that ask the page see the new state, and deactivation is announced before activation.
void WorkbenchPage::setActivePart(WorkbenchPart* part)
{
    if (part == m_activePart)
        return;
    QPointer<WorkbenchPart> previous = m_activePart;
    m_activePart = part;
    if (previous)
        Q_EMIT partDeactivated(previous.data());
    if (part)
        Q_EMIT partActivated(part);
}

// Takes a part off the page in a fixed order. Closing the active B beside A emits partDeactivated
// for B, drops its tab, emits partActivated for A, and only then disposes B.
void WorkbenchPage::removePart(WorkbenchPart* part)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [part](const auto& entry) { return entry->part == part; });
    if (found == m_entries.end())
        return;
    // The entry leaves the list first, so that slots run by the signals below no longer find the
    // part; the local copy keeps its container reachable.
    std::unique_ptr<Entry> entry = std::move(*found);
    m_entries.erase(found);

    if (m_activePart == part)
        setActivePart(nullptr);
    const int index = m_editorArea.indexOf(entry->container.data());
    // removeTab takes the page out without deleting it, which is why the container is hidden and
    // deleted separately below.
    if (index >= 0)
        m_editorArea.removeTab(index);
    // Fills in the current tab's part when the tab change has not already made one active.
    if (m_activePart.isNull()) {
        if (Entry* current = entryAt(m_editorArea.currentIndex()))
            setActivePart(current->part.data());
    }
    part->dispose();
    // Later, not now: the close may come from a control inside the part.
    if (entry->container) {
        entry->container->hide();
        entry->container->deleteLater();
    }
}

// Answers true for Discard, false for Cancel, and for Save depending on whether the editor is
// clean afterwards.
void WorkbenchPage::askToSave(EditorPart& editor, Closed answered)
{
    // Asked without waiting: a loop run here would let posted work and another close reach
    // the page while the question is open.
    auto* box = new QMessageBox(
        QMessageBox::Question, tr("Save Changes"),
        tr("\"%1\" has been modified. Save the changes?").arg(editor.getPartName()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &m_window);
    box->setDefaultButton(QMessageBox::Save);
    // The box deletes itself when closed, so no code here has to keep or free it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The page is the context of both this connection and the queued call, so neither runs once
    // the page has been destroyed.
    connect(box, &QMessageBox::finished, this,
            [this, box, asked = QPointer<EditorPart>(&editor), answered = std::move(answered)] {
                // Read now, since the box may be gone by the time the queued call runs.
                const QMessageBox::StandardButton button
                    = box->standardButton(box->clickedButton());
                // Acted on once the box has gone: a save may show windows of its own.
                QMetaObject::invokeMethod(
                    this,
                    [asked, button, answered] {
                        bool agreed = button == QMessageBox::Discard;
                        if (button == QMessageBox::Save) {
                            // The editor can vanish before or during the save, so it is tested
                            // here and again below; one that no longer exists has nothing left to
                            // save and counts as agreed.
                            if (asked)
                                asked->doSave();
                            // A save that failed or was cancelled leaves the part dirty: it
                            // stays open, so that nothing is lost.
                            agreed = !asked || !asked->isDirty();
                        }
                        answered(agreed);
                    },
                    Qt::QueuedConnection);
            });
    // Returns at once and blocks input to the page's window while the box is up.
    box->open();
}

} // namespace Kelvane::Workbench
