/*
 * Compares two folders and shows the pairs in a two-sided tree. A loading task fills an entry
 * cache and makes the comparison; createContents then builds the view over both, with its menu,
 * drag source and opener. These helpers ask the panel for its view whenever they act, because each
 * load replaces it. What the user expanded and selected is carried from the old view to the new
 * one by keys made of paths, as the pair nodes themselves are made anew. The view reads the cache,
 * the comparison, the children and the labels, so it has to be deleted before them.
 */
#include "foldercomparisonpanel.h"

#include "folderlabelprovider.h"

#include <differs/folder/foldercomparison.h>

#include <core/compare/choice/itemopening.h>
#include <core/compare/differdescriptor.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/tasks/sequencetask.h>
#include <core/services/vfs/fileentry.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/tree/pairs/pairnode.h>
#include <core/tree/view/pairtreewidget.h>
#include <core/tree/view/treecomparefindtarget.h>
#include <core/tree/view/treecompareview.h>
#include <core/ui/actions/menumodelrenderer.h>
#include <core/ui/find/findactions.h>
#include <core/ui/kit/uikit.h>

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <mutex>

namespace Kelvane::FolderBundle {

using namespace Qt::StringLiterals;
using Compare::DiffSide;
using Tree::Element;
using Tree::PairNode;

const QString PairOpener::ERROR_TITLE = u"Folder comparison"_s;
const QString PairOpener::ERROR_PREFIX = u"Could not open the comparison: "_s;
const QString FolderComparisonPanel::TITLE_IMAGE = u"folder-compare.svg"_s;

namespace {

// Guards the opener, which is shared by all the panels of the process.
std::mutex s_hooksMutex;
PairOpener::ComparisonOpener s_opener; // guarded by s_hooksMutex

/// The items of a selected row: a pair row's two items, else the row's two elements.
void addItemsOf(const TreeView::SelectionEntry& row, QList<Core::FileItem>& items)
{
    Element first = row.first();
    Element second = row.second();
    // A pair row carries its node in both halves, so looking at the first is enough.
    if (const PairNode* node = first.as<PairNode>()) {
        first = node->left();
        second = node->right();
    }
    for (const Element& element : {first, second}) {
        // A missing side, or an element that is no cached item, adds nothing: a pair present only
        // on the left gives one item.
        if (const Folder::CachedItem* item = Folder::EntryCache::cached(element))
            items.append(item->item());
    }
}

} // namespace

PairOpener::PairOpener(FolderComparisonPanel& panel)
    : m_panel(panel)
{ }

void PairOpener::setComparisonOpener(ComparisonOpener opener)
{
    const std::lock_guard lock(s_hooksMutex);
    // An empty opener brings back the default way of opening.
    s_opener = std::move(opener);
}

void PairOpener::openComparison(const Compare::FileItems& items)
{
    ComparisonOpener opener;
    {
        const std::lock_guard lock(s_hooksMutex);
        // The opener is copied under the lock and called outside it. It may take long, and it may
        // itself call setComparisonOpener, which would deadlock if the mutex were still held.
        opener = s_opener;
    }
    if (!opener) {
        // The entries are read on a worker, as for every opening: an S3 object's is a
        // request, and the window answers meanwhile.
        Choice::ItemOpening::startComparison(items, QApplication::activeWindow());
        return;
    }
    try {
        opener(items);
    } catch (const Core::CoreFailure& failure) {
        // Shown without waiting: this runs in the handler of the user's open.
        Ui::UiKit::showErrorBox(ERROR_TITLE, ERROR_PREFIX + QString::fromUtf8(failure.what()));
    }
}

void PairOpener::defaultSelected(DiffSide side)
{
    TreeView::TreeCompareView* view = m_panel.view();
    if (!view)
        return;
    for (const TreeView::SelectionEntry& row : view->selectionList()) {
        const Element first = row.first();
        // Equal, non-empty halves mark a row that stands for a pair. Other rows show the contents
        // of separate folders, where only the half on the acted side counts.
        if (first && first == row.second()) {
            if (const PairNode* node = first.as<PairNode>())
                openPair(*node);
            // A row with equal halves that is not a pair node is passed over.
            continue;
        }
        const Element element = side == DiffSide::LEFT ? first : row.second();
        if (const Folder::CachedItem* item = Folder::EntryCache::cached(element))
            openOne(*item, element);
    }
}

void PairOpener::openPair(const PairNode& node)
{
    Folder::EntryCache& cache = *m_panel.entryCache();
    const Folder::CachedItem* left = Folder::EntryCache::cached(node.left());
    const Folder::CachedItem* right = Folder::EntryCache::cached(node.right());
    if (left && right) {
        // Two items are compared only when both are files; if either is a folder, opening does
        // nothing here.
        if (cache.entryOf(*left)->isFolder() || cache.entryOf(*right)->isFolder())
            return;
        openComparison({left->item(), right->item()});
        return;
    }
    if (left || right) {
        const Folder::CachedItem& alone = left ? *left : *right;
        if (cache.entryOf(alone)->isFolder()) {
            // A folder present on one side only opens and closes in place.
            TreeView::TreeCompareView* view = m_panel.view();
            const Element row = Element::of(&node);
            view->setExpanded(!view->isExpanded(row), row);
            return;
        }
        // A file without a partner is opened alone, as a list of one item.
        openComparison({alone.item()});
    }
}

void PairOpener::openOne(const Folder::CachedItem& item, Element element)
{
    // The element is needed next to its item because the view finds the row to open or close by
    // it.
    if (!m_panel.entryCache()->entryOf(item)->isFolder()) {
        openComparison({item.item()});
        return;
    }
    TreeView::TreeCompareView* view = m_panel.view();
    view->setExpanded(!view->isExpanded(element), element);
}

SelectedFilesHook::SelectedFilesHook(FolderComparisonPanel& panel)
    : FileMenuSource(Choice::MenuContext::COMPARISON)
    , m_panel(panel)
{ }

QList<Core::FileItem> SelectedFilesHook::selection() const
{
    QList<Core::FileItem> items;
    // The selection is read from the current view at each call, so this hook can outlive the views
    // that reloads replace. Without a view it is empty.
    if (TreeView::TreeCompareView* view = m_panel.view()) {
        for (const TreeView::SelectionEntry& row : view->selectionList())
            addItemsOf(row, items);
    }
    return items;
}

PairDragSource::PairDragSource(FolderComparisonPanel& panel)
    : QObject(&panel)
    , m_panel(panel)
{
    // The view must exist already, which is why createContents makes the drag source after it has
    // set m_view. The filter sits on the viewports because a scroll area's mouse events go there
    // and not to the tree itself.
    TreeView::TreeCompareView* view = panel.view();
    for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT})
        view->tree(side)->viewport()->installEventFilter(this);
}

bool PairDragSource::dragStart()
{
    // The selection is copied into m_items and m_paths, and dragData reads those copies, so this
    // has to run first. False means that no selected row has an item, and no drag begins.
    m_paths.clear();
    m_items.clear();
    if (TreeView::TreeCompareView* view = m_panel.view()) {
        // The view's selection list is its locked copy.
        for (const TreeView::SelectionEntry& row : view->selectionList())
            addItemsOf(row, m_items);
    }
    for (const Core::FileItem& item : std::as_const(m_items))
        m_paths.append(item.path().text());
    return !m_paths.isEmpty();
}

std::unique_ptr<QMimeData> PairDragSource::dragData() const
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const Core::FileItem& item : m_items) {
        // Only an item that lies directly in the local file system has a path other programs can
        // open, so only those become URLs. Each item appears in the text: one local file and two
        // others give one URL and three lines.
        if (item.path().isTopLevel() && item.path().typeAt(0) == Tree::LocalFileSystemType::ID)
            urls.append(QUrl::fromLocalFile(item.path().segmentAt(0)));
    }
    data->setUrls(urls);
    data->setText(m_paths.join(u'\n'));
    return data;
}

bool PairDragSource::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Only the left button arms a drag; the press still goes on to the tree, which selects
        // with it.
        m_armed = press->button() == Qt::LeftButton;
        m_pressed = press->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_armed = false;
    } else if (event->type() == QEvent::MouseMove && m_armed && widget) {
        const auto* move = static_cast<QMouseEvent*>(event);
        // The distance is the sum of both axes. With a start distance of 10, a move by 6 and 3
        // does nothing yet, a move by 6 and 4 starts the drag.
        if ((move->position().toPoint() - m_pressed).manhattanLength()
            >= QApplication::startDragDistance()) {
            // Disarmed before exec, which runs an event loop of its own and takes over the mouse,
            // so the release may never arrive here. One press starts at most one drag.
            m_armed = false;
            if (dragStart()) {
                auto* drag = new QDrag(widget);
                // QDrag takes ownership of the data, hence the release; Qt deletes the QDrag
                // object itself when the drag is over.
                drag->setMimeData(dragData().release());
                drag->exec(Qt::CopyAction);
                // The move that started the drag is kept from the tree, which would otherwise
                // treat it as part of a selection.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

FolderComparisonPanel::FolderComparisonPanel(Compare::ComparisonHost& host,
                                             const Compare::FileItems& inputs,
                                             const Compare::DifferChoice& choice)
    : InputComparisonPanel(host, inputs, choice)
    , m_menuHook(std::make_unique<SelectedFilesHook>(*this))
{
    createPanelControls();
}

FolderComparisonPanel::~FolderComparisonPanel()
{
    // Left to the QWidget base, the view would be deleted only after the members it reads were
    // gone.
    forgetView();
}

void FolderComparisonPanel::forgetView()
{
    // Deleting the view empties the QPointer, so a repeated call does nothing.
    if (!m_view)
        return;
    // The find command must not keep a target that goes with the view.
    Ui::FindActions::forgetTarget(&m_view->findTarget());
    // The view reads the comparison and the cache: it goes first.
    delete m_view.data();
}

const Folder::FolderDifferSettings& FolderComparisonPanel::folderSettings() const
{
    // The panel's own match object comes first, then the differ's stored settings, then the
    // defaults. The defaults are static because a reference is returned.
    if (const auto* own = dynamic_cast<const Folder::FolderDifferSettings*>(matchObject()))
        return *own;
    try {
        if (const auto* stored = dynamic_cast<const Folder::FolderDifferSettings*>(
                &choice().descriptor().differ().settings()))
            return *stored;
    } catch (const std::exception&) {
        // The stored settings could not be made (reported there): the defaults apply.
    }
    static const Folder::FolderDifferSettings defaults;
    return defaults;
}

QString FolderComparisonPanel::titleImage() const
{
    return TITLE_IMAGE;
}

std::shared_ptr<Core::TaskBase> FolderComparisonPanel::createLoadingTask()
{
    if (inputs().size() != 2)
        throw Core::IllegalArgument(u"A folder comparison needs two folders."_s);
    // The old view is hidden but still there: what the user made of it comes back on the
    // new tree. A load that replaces one that never showed keeps what that one kept.
    if (m_view && m_comparison)
        m_keptView = viewState();
    // The old cache is set aside, not destroyed: the hidden old view still reads its items, and
    // the task of the earlier load was given it too.
    if (m_cache)
        m_oldCaches.push_back(std::move(m_cache));
    m_cache = std::make_unique<Folder::EntryCache>();
    // The task works on the cache by reference, so the cache has to stay alive until the task
    // ends, even if another load begins meanwhile.
    m_task = std::make_shared<Folder::FolderComparisonTask>(inputs()[0], inputs()[1],
                                                            folderSettings(), *m_cache);
    // The folders as they were when the load began: the change watch compares with these,
    // and the input list shows their times at once.
    auto record = std::make_shared<Core::LoadingTask>(
        [state = loadState(), items = inputs(), refresh = inputListRefresher()] {
            // The step captures copies and not the panel, since it runs away from the UI thread.
            // The index ties each recorded state to its input.
            for (int i = 0; i < items.size(); ++i)
                state->record(i, items[i]);
            refresh();
        });
    auto sequence = std::make_shared<Core::SequenceTask>();
    // Recording comes first, so a folder that changes while the comparison runs differs from its
    // recorded state.
    sequence->setSteps({record, m_task}, {0.01, 1.0});
    return sequence;
}

void FolderComparisonPanel::setInputDirty(bool, int index)
{
    // Nothing of a folder comparison can be saved: it never holds unsaved changes, not even
    // after the user kept a view of folders that changed on disk.
    InputComparisonPanel::setInputDirty(false, index);
}

void FolderComparisonPanel::createContents(QWidget& contentArea)
{
    // The old view goes before the comparison, the children and the labels it reads are replaced
    // below.
    forgetView();
    m_comparison = m_task ? m_task->result() : nullptr;
    // A load without a result leaves the panel without a view; m_keptView stays, so the next load
    // that succeeds can still restore it.
    if (!m_comparison)
        return;
    if (!contentArea.layout()) {
        auto* layout = new QHBoxLayout(&contentArea);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_children
        = std::make_unique<Folder::FolderChildren>(*m_cache, folderSettings().ignorePatterns());
    m_labels = std::make_unique<FolderLabelProvider>(*m_cache);
    auto* view = new TreeView::TreeCompareView(&contentArea, QAbstractItemView::ExtendedSelection,
                                               *m_children, *m_labels);
    contentArea.layout()->addWidget(view);
    // Set before the steps below, because restoreView and the drag source reach the view through
    // the panel.
    m_view = view;
    // The filter is set before the input, so the rows are made with it in force. Expansion and
    // selection need rows and are restored after the input.
    if (m_keptView)
        view->setHideUnchanged(m_keptView->hideUnchanged);
    view->setInput(m_comparison->root());
    if (m_keptView)
        restoreView(*m_keptView);
    // Find and replace act on the trees of the side that has the focus.
    for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT})
        Ui::FindActions::forwardOnFocus(*view->tree(side), view->findTarget());

    m_opener = std::make_unique<PairOpener>(*this);
    connect(view, &TreeView::TreeCompareView::defaultSelected, this,
            [this](DiffSide side) { m_opener->defaultSelected(side); });

    // The view is the parent of the menu renderer, which therefore goes with it at the next load.
    m_menu = new Ui::MenuModelRenderer(view);
    m_menu->attachMenu(*m_menuHook, {view->leftTree(), view->rightTree()});
    m_dragSource = new PairDragSource(*this);

    QList<QAction*> tools {view->createExpandDifferencesAction(this),
                           view->createExpandAllAction(this), view->createCollapseAllAction(this),
                           view->createHideUnchangedAction(this)};
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    tools.append(separator);
    tools.append(view->createLinkTreesAction(this));
    setContributions(tools);
}

QString FolderComparisonPanel::pairKey(const PairNode& node) const
{
    const PairNode* top = m_comparison ? m_comparison->root() : nullptr;
    if (!top)
        return QString();
    const auto pathOf = [](Element element, Element input) {
        const Folder::CachedItem* item = Folder::EntryCache::cached(element);
        const Folder::CachedItem* root = Folder::EntryCache::cached(input);
        return item && root ? item->pathBelow(*root) : QString();
    };
    // The line break keeps the sides apart. If the path below the input is "a.txt", a pair present
    // on both sides has the key "a.txt\na.txt", one only on the left "a.txt\n" and one only on the
    // right "\na.txt".
    return pathOf(node.left(), top->left()) + u'\n' + pathOf(node.right(), top->right());
}

FolderComparisonPanel::ViewState FolderComparisonPanel::viewState() const
{
    // Needs both the view and the comparison; createLoadingTask checks them before it calls.
    ViewState state;
    state.hideUnchanged = m_view->hideUnchanged();
    state.focusedSide = m_view->focusedSide();
    for (PairNode* node : PairNode::allNodes(m_comparison->root())) {
        if (m_view->isExpanded(Element::of(node)))
            state.expanded.insert(pairKey(*node));
    }
    for (const TreeView::SelectionEntry& row : m_view->selectionList()) {
        // Rows of a folder's own contents are made anew from its listing; pairs are kept.
        if (const PairNode* node = row.first().as<PairNode>(); node && row.first() == row.second())
            state.selected.append(pairKey(*node));
    }
    return state;
}

void FolderComparisonPanel::restoreView(const ViewState& state)
{
    // Maps each selected key to its new node; null means not found yet.
    QHash<QString, PairNode*> selectable;
    for (const QString& key : state.selected)
        selectable.insert(key, nullptr);
    // Pre-order: a folder's row is opened before the rows of its pairs are asked for.
    for (PairNode* node : PairNode::allNodes(m_comparison->root())) {
        // With nothing expanded and nothing selected, no key has to be computed.
        if (state.expanded.isEmpty() && selectable.isEmpty())
            break;
        const QString key = pairKey(*node);
        if (state.expanded.contains(key))
            m_view->setExpanded(true, Element::of(node));
        // The first node with a key wins; a later one with the same key does not replace it.
        if (const auto found = selectable.find(key); found != selectable.end() && !*found)
            *found = node;
    }
    QList<PairNode*> selected;
    for (const QString& key : state.selected) {
        PairNode* node = selectable.value(key);
        // Pairs that are gone from the new comparison, or have no row in the view, drop out of the
        // selection. The others keep the order they were selected in.
        if (node && m_view->rowOf(Element::of(node)))
            selected.append(node);
    }
    // If no kept pair is left, the new view's own selection stays untouched.
    if (!selected.isEmpty())
        m_view->setSelectedNodes(selected);
}

void FolderComparisonPanel::contentShown()
{
    // A reload of the panel the user works in gives the trees back the keys.
    if (!m_view || !isActive())
        return;
    // The side that had the focus before the reload gets it again; a first load starts on the
    // left.
    const DiffSide side = m_keptView ? m_keptView->focusedSide : DiffSide::LEFT;
    m_view->tree(side)->setFocus();
}

void FolderComparisonPanel::activate()
{
    // The base gives the trees the focus (contentShown).
    InputComparisonPanel::activate();
    if (!m_view)
        return;
    // The find commands are pointed at this view directly, without relying on a focus change in
    // the trees.
    Ui::FindActions::forwardToTarget(&m_view->findTarget());
}

} // namespace Kelvane::FolderBundle
