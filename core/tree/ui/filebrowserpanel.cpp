/*
 * Moves a browser from folder to folder. A root is first read through the loader, and its answer
 * leads to showFolder. A step between two folders goes through the history, whose NavigationEntry
 * calls showUnrecorded, the one place that changes the current folder and tells the listeners.
 * Undo and redo use the same path, so they add no new step. The sash is placed once, after a
 * folder is known and the panel is visible.
 */
#include "filebrowserpanel.h"

#include "filetablepanel.h"
#include "foldertreepanel.h"
#include "itemreply.h"
#include "locationbar.h"

#include <core/services/failures/checks.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/itemnotifier.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/itemrequest.h>
#include <core/services/vfs/shownpaths.h>
#include <core/ui/actions/historyactions.h>

#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace Kelvane::Tree {

FileBrowserPanel::FileBrowserPanel(QWidget* parent, Core::ChooserSelection selection,
                                   Core::ChooserItemKind itemKind, Core::ItemNotifier& loader,
                                   const std::optional<Core::FileItem>& start)
    : QWidget(parent)
    , m_selection(selection)
    , m_itemKind(itemKind)
    , m_loader(loader)
{
    Core::Preconditions::checkArgument(start.has_value(),
                                       QStringLiteral("a browser needs a start item"));
    m_history = new Ui::HistoryActions(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_locationBar = new LocationBar(*this, loader, this);
    layout->addWidget(m_locationBar);
    m_sash = new QSplitter(Qt::Horizontal, this);
    m_folderTree = new FolderTreePanel(loader, *this, m_sash);
    m_fileTable = new FileTablePanel(selection, itemKind, loader, *this, m_sash);
    m_sash->addWidget(m_folderTree);
    m_sash->addWidget(m_fileTable);
    m_sash->setStretchFactor(0, 1);
    m_sash->setStretchFactor(1, 2);
    connect(m_sash, &QSplitter::splitterMoved, this, [this] { m_sashPlaced = true; });
    layout->addWidget(m_sash, 1);
    setFocusProxy(m_fileTable);
    m_fileTable->setFocus();
    // Comes last because the answer may arrive during this call, and showing a folder uses the
    // history, the parts and the sash.
    setBrowserRoot(*start);
}

FileBrowserPanel::~FileBrowserPanel()
{
    if (m_pendingRoot)
        m_pendingRoot->cancel();
    // The parts listen to the panel and leave it as they go: they go now, while the panel is
    // whole, not from QWidget's destructor, when only a QWidget is left of it.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    m_listeners.clear();
}

// Asks for the item's entry first, since only the entry tells a folder from a file. The generation
// number makes an answer to an older call fall away even when it arrives after the cancel.
void FileBrowserPanel::setBrowserRoot(const Core::FileItem& item)
{
    if (m_pendingRoot)
        m_pendingRoot->cancel();
    const int generation = ++m_rootGeneration;
    QPointer<FileBrowserPanel> self(this);
    m_pendingRoot = m_loader.requestEntry(
        item,
        ItemReply::make(
            [self, generation, item](const std::shared_ptr<const Core::EntryInfo>& result) {
                // A null result and an entry of another type both give null here and end in the
                // same silent return.
                const auto* entry = dynamic_cast<const Core::FileEntry*>(result.get());
                if (!self || self->m_rootGeneration != generation || !entry)
                    return;
                if (entry->isFolder()) {
                    self->showFolder(true, item);
                } else if (const auto parent = item.parent()) {
                    // The folder is shown before the selection, which is made in the table of that
                    // folder.
                    self->showFolder(true, *parent);
                    self->selectItem(item);
                } else {
                    self->showFolder(true, item);
                }
                Q_EMIT self->rootShown(item);
            },
            [self, generation](const std::exception_ptr& failure) {
                if (self && self->m_rootGeneration == generation)
                    self->showRootFailure(ItemReply::message(failure));
            }));
}

void FileBrowserPanel::showRootFailure(const QString& message)
{
    m_fileTable->showFailure(message);
}

// The first folder has no predecessor and is shown without a history step. After that, going from
// A to B with `record` adds the step A to B, which shows B itself.
void FileBrowserPanel::showFolder(bool record, const Core::FileItem& folder)
{
    if (m_currentFolder && *m_currentFolder == folder)
        return;
    if (record && m_currentFolder) {
        // Recording carries the step out (without recording it again).
        m_history->record(std::make_unique<NavigationEntry>(*this, *m_currentFolder, folder));
        m_locationBar->updateButtons();
        return;
    }
    showUnrecorded(folder);
}

// The current folder is set before anyone is told, so a listener that asks for the same folder
// again returns at once and starts no loop.
void FileBrowserPanel::showUnrecorded(const Core::FileItem& folder)
{
    if (m_currentFolder && *m_currentFolder == folder)
        return;
    m_currentFolder = folder;
    const QString id = folder.path().typeAt(0);
    // A copy, so a listener may add or remove listeners while this loop runs.
    const QList<BrowserListener*> listeners = m_listeners;
    if (id != m_fileSystemId) {
        m_fileSystemId = id;
        for (BrowserListener* listener : listeners)
            listener->fileSystemChanged(id);
    }
    for (BrowserListener* listener : listeners)
        listener->folderChanged(folder);
    fitSash();
}

void FileBrowserPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitSash();
}

void FileBrowserPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitSash();
}

void FileBrowserPanel::fitSash()
{
    // Once, when the first folder is shown at the panel's first size: the tree gets its
    // third of the width (the weights 1 and 2), or more, up to half, where the shown folder's
    // row would be cut. From then on the sash is the user's.
    if (m_sashPlaced || !m_currentFolder || !m_sash->isVisible())
        return;
    // Without the handle, the two sizes add up to the width that the parts really share.
    const int total = m_sash->width() - m_sash->handleWidth();
    if (total <= 0)
        return;
    m_sashPlaced = true;
    const int third = total / 3;
    // For a total of 900 the limits are 300 and 450: a readable width of 200 gives 300, 380 stays
    // 380, and 600 gives 450. The table gets the rest.
    const int tree = std::clamp(m_folderTree->readableWidth(), third, std::max(third, total / 2));
    m_sash->setSizes({tree, total - tree});
}

// Ignores null and repeats, so a listener added twice is still told once and one removal is
// enough.
void FileBrowserPanel::addBrowserListener(BrowserListener* listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void FileBrowserPanel::removeBrowserListener(BrowserListener* listener)
{
    m_listeners.removeAll(listener);
}

QList<Core::FileItem> FileBrowserPanel::selectedItems() const
{
    return m_fileTable->selectedItems();
}

void FileBrowserPanel::selectItem(const Core::FileItem& item)
{
    m_fileTable->selectItem(item, true);
}

// Holds the panel weakly: once it is gone, execute, redo and undo do nothing.
NavigationEntry::NavigationEntry(FileBrowserPanel& panel, Core::FileItem from, Core::FileItem to)
    : m_panel(&panel)
    , m_from(std::move(from))
    , m_to(std::move(to))
{ }

QString NavigationEntry::label() const
{
    return Core::ShownPaths::path(m_to.path());
}

void NavigationEntry::execute()
{
    if (m_panel)
        m_panel->showUnrecorded(m_to);
}

void NavigationEntry::redo()
{
    execute();
}

void NavigationEntry::undo()
{
    if (m_panel)
        m_panel->showUnrecorded(m_from);
}

} // namespace Kelvane::Tree
