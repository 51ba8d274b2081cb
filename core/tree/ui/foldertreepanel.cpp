#include "foldertreepanel.h"

#include "filebrowserpanel.h"
#include "itemreply.h"
#include "selectionmenusource.h"
#include "treeuiconstants.h"

#include <core/compare/choice/filedraganddrop.h>
#include <core/compare/choice/itemtransfer.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/itemnotifier.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/itemrequest.h>
#include <core/services/vfs/shownpaths.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/actions/dragsupport.h>
#include <core/ui/actions/menumodelrenderer.h>
#include <core/ui/resources/namedresource.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Kelvane::Tree {

namespace {

/// What a row shows of a folder: its last name; a lone separator ("/") shows itself.
QString rowText(const Core::ItemPath& path)
{
    const QString name = Core::ShownPaths::name(path);
    return name.isEmpty() ? path.lastSegment() : name;
}

class TreeDragListener : public QObject, public Ui::DragSourceListener
{
public:
    explicit TreeDragListener(FolderTreePanel& panel)
        : QObject(&panel)
        , m_panel(&panel)
    { }
    bool dragStart(QWidget*, const QPoint&) override
    {
        if (!m_panel || m_panel->selectedFolders().isEmpty())
            return false;
        Choice::FileDragAndDrop::setDragSourcePanel(nullptr);
        return true;
    }
    std::unique_ptr<QMimeData> dragSetData(QWidget*) override
    {
        if (!m_panel)
            return nullptr;
        return Choice::ItemTransfer::itemData(m_panel->selectedFolders(), true);
    }

private:
    QPointer<FolderTreePanel> m_panel;
};

} // namespace

/// A row of the folder tree: it knows its folder and its pending listing, and leaves the
/// panel's map and cancels the listing when it goes.
class FolderTreeItem : public QTreeWidgetItem
{
public:
    FolderTreeItem(FolderTreePanel& panel, Core::FileItem folder)
        : m_panel(panel)
        , m_folder(std::move(folder))
    {
        setText(0, rowText(m_folder.path()));
        setIcon(0, Ui::NamedResource::coreImageDescriptor(TreeUiConstants::FOLDER_IMAGE));
        setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    ~FolderTreeItem() override
    {
        if (pending)
            pending->cancel();
        m_panel.forget(this);
    }
    const Core::FileItem& folder() const { return m_folder; }

    std::shared_ptr<Core::ItemRequest> pending;
    /// Lives as long as the row; a listing holds it weakly to know whether the row is gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

private:
    FolderTreePanel& m_panel;
    Core::FileItem m_folder;
};

FolderTreePanel::FolderTreePanel(Core::ItemNotifier& loader, FileBrowserPanel& panel,
                                 QWidget* parent)
    : QWidget(parent)
    , m_loader(loader)
    , m_panel(panel)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setUniformRowHeights(true);
    layout->addWidget(m_tree);
    connect(m_tree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* row) { expandRow(row); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &FolderTreePanel::rowSelected);
    connect(m_tree->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { m_userScrolled = true; });

    m_menuSource = std::make_unique<SelectionMenuSource>([this] { return selectedFolders(); });
    (new Ui::MenuModelRenderer(m_tree))->attachMenu(*m_menuSource, {m_tree});
    Ui::DragSupport::dragSource(m_tree->viewport(), Qt::CopyAction,
                                QStringList {Choice::ItemTransfer::MIME_TYPE,
                                             Ui::DragSupport::URI_LIST,
                                             Ui::DragSupport::PLAIN_TEXT},
                                new TreeDragListener(*this));
    panel.addBrowserListener(this);
}

FolderTreePanel::~FolderTreePanel()
{
    if (m_rootListing)
        m_rootListing->cancel();
    // The rows tell the panel when they go: let them go while it is whole.
    m_tree->clear();
    m_panel.removeBrowserListener(this);
}

void FolderTreePanel::forget(FolderTreeItem* row)
{
    const auto found = m_rows.constFind(row->folder());
    if (found != m_rows.cend() && found.value() == row)
        m_rows.erase(found);
}

std::optional<Core::FileItem> FolderTreePanel::folderOf(const QTreeWidgetItem* row) const
{
    if (const auto* folderRow = dynamic_cast<const FolderTreeItem*>(row))
        return folderRow->folder();
    return std::nullopt;
}

QTreeWidgetItem* FolderTreePanel::findItem(const Core::FileItem& folder) const
{
    return m_rows.value(folder, nullptr);
}

QList<Core::FileItem> FolderTreePanel::selectedFolders() const
{
    QList<Core::FileItem> folders;
    for (const QTreeWidgetItem* row : m_tree->selectedItems()) {
        if (const auto folder = folderOf(row))
            folders.append(*folder);
    }
    return folders;
}

void FolderTreePanel::fileSystemChanged(const QString& id)
{
    if (m_rootListing)
        m_rootListing->cancel();
    m_updating = true;
    m_tree->clear();
    m_updating = false;
    m_fileSystemId = id;
    const Core::FileItem root(Core::ItemPath(id + Core::ItemPath::SEPARATOR));
    QPointer<FolderTreePanel> self(this);
    ++m_listingsRequested;
    m_rootListing = m_loader.requestListing(
        root,
        ItemReply::make(
            [self, id](const std::shared_ptr<const Core::EntryInfo>& result) {
                const auto* contents = dynamic_cast<const Core::FolderContents*>(result.get());
                if (!self || self->m_fileSystemId != id || !contents || !contents->path())
                    return;
                self->mergeChildren(contents->folderItems(), nullptr);
                // Their children at once, so that the expanders are right.
                for (int i = 0; i < self->m_tree->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* row = self->m_tree->topLevelItem(i);
                    if (const auto folder = self->folderOf(row))
                        self->loadChildren(*folder, row);
                }
            },
            [self, id](const std::exception_ptr& failure) {
                if (self && self->m_fileSystemId == id)
                    self->showFailure(nullptr, ItemReply::message(failure));
            }));
}

QTreeWidgetItem* FolderTreePanel::newRow(const Core::FileItem& folder, QTreeWidgetItem* parent,
                                         int index)
{
    auto* row = new FolderTreeItem(*this, folder);
    if (parent)
        parent->insertChild(index, row);
    else
        m_tree->insertTopLevelItem(index, row);
    m_rows.insert(folder, row);
    return row;
}

QTreeWidgetItem* FolderTreePanel::itemFor(const Core::FileItem& folder)
{
    const std::optional<Core::FileItem> parent = folder.parent();
    if (!parent)
        return nullptr;
    if (QTreeWidgetItem* found = findItem(folder))
        return found;
    QTreeWidgetItem* parentRow = itemFor(*parent);
    const QString name = rowText(folder.path());
    const int count = parentRow ? parentRow->childCount() : m_tree->topLevelItemCount();
    int index = 0;
    while (index < count) {
        const QTreeWidgetItem* sibling
            = parentRow ? parentRow->child(index) : m_tree->topLevelItem(index);
        if (folderOf(sibling) && sibling->text(0) > name)
            break;
        ++index;
    }
    return newRow(folder, parentRow, index);
}

void FolderTreePanel::mergeChildren(const QList<Core::FileItem>& folders, QTreeWidgetItem* parent)
{
    // Rows that go may take the selection with them: that is no choice of the user's.
    const bool updating = m_updating;
    m_updating = true;
    const auto restore = qScopeGuard([this, updating] { m_updating = updating; });
    auto childAt = [this, parent](int i) {
        return parent ? parent->child(i) : m_tree->topLevelItem(i);
    };
    auto childCount = [this, parent] {
        return parent ? parent->childCount() : m_tree->topLevelItemCount();
    };
    // A row that showed a failure gives way to the listing.
    for (int i = childCount() - 1; i >= 0; --i) {
        if (!folderOf(childAt(i)))
            delete childAt(i);
    }
    // Both lists are sorted: a row that sorts before the next new name is gone, a new name
    // that sorts before the next row is new, and an equal one keeps its row (with its
    // expansion and children).
    int existing = 0;
    qsizetype fresh = 0;
    while (existing < childCount() && fresh < folders.size()) {
        const QString name = rowText(folders[fresh].path());
        QTreeWidgetItem* row = childAt(existing);
        if (row->text(0) == name && folderOf(row) == folders[fresh]) {
            ++existing;
            ++fresh;
        } else if (row->text(0) <= name) {
            delete row;
        } else {
            newRow(folders[fresh], parent, existing);
            ++existing;
            ++fresh;
        }
    }
    while (existing < childCount())
        delete childAt(existing);
    for (; fresh < folders.size(); ++fresh)
        newRow(folders[fresh], parent, childCount());
    keepCurrentInView(parent);
}

void FolderTreePanel::loadChildren(const Core::FileItem& folder, QTreeWidgetItem* row)
{
    auto* folderRow = dynamic_cast<FolderTreeItem*>(row);
    if (!folderRow)
        return;
    if (folderRow->pending)
        folderRow->pending->cancel();
    QPointer<FolderTreePanel> self(this);
    std::weak_ptr<int> alive = folderRow->alive;
    ++m_listingsRequested;
    folderRow->pending = m_loader.requestListing(
        folder,
        ItemReply::make(
            [self, alive, folderRow](const std::shared_ptr<const Core::EntryInfo>& result) {
                const auto* contents = dynamic_cast<const Core::FolderContents*>(result.get());
                if (!self || alive.expired() || !contents || !contents->path())
                    return;
                self->mergeChildren(contents->folderItems(), folderRow);
                folderRow->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
            },
            [self, alive, folderRow](const std::exception_ptr& failure) {
                if (self && !alive.expired())
                    self->showFailure(folderRow, ItemReply::message(failure));
            }));
}

void FolderTreePanel::showFailure(QTreeWidgetItem* row, const QString& message)
{
    auto* failure = new QTreeWidgetItem(QStringList {message});
    failure->setFlags(Qt::ItemIsEnabled);
    failure->setForeground(0, QColor(220, 0, 0));
    failure->setToolTip(0, message);
    if (row) {
        while (row->childCount() > 0)
            delete row->child(0);
        row->addChild(failure);
    } else {
        m_tree->clear();
        m_tree->addTopLevelItem(failure);
    }
}

void FolderTreePanel::expandRow(QTreeWidgetItem* row)
{
    const auto folder = folderOf(row);
    if (!folder)
        return;
    loadChildren(*folder, row);
    // One level ahead, so that the children's expanders are right when they show.
    for (int i = 0; i < row->childCount(); ++i) {
        if (const auto child = folderOf(row->child(i)))
            loadChildren(*child, row->child(i));
    }
}

void FolderTreePanel::folderChanged(const Core::FileItem& folder)
{
    m_updating = true;
    QTreeWidgetItem* row = itemFor(folder);
    if (!row) {
        m_tree->clearSelection();
        m_updating = false;
        return;
    }
    std::weak_ptr<int> alive = static_cast<FolderTreeItem*>(row)->alive;
    // Expanding a row merges the listing its folder has already, at once: a row below it
    // that the listing does not hold as a folder (an archive, listed among the files) goes
    // then, and with it every row further down. Each row is looked at only while it lives.
    QList<std::pair<QTreeWidgetItem*, std::weak_ptr<int>>> ancestors;
    for (QTreeWidgetItem* up = row->parent(); up; up = up->parent())
        ancestors.prepend({up, static_cast<FolderTreeItem*>(up)->alive});
    for (const auto& [ancestor, living] : std::as_const(ancestors)) {
        if (living.expired())
            break;
        if (ancestor->isExpanded())
            expandRow(ancestor);
        else
            ancestor->setExpanded(true); // expandRow through itemExpanded
    }
    if (alive.expired()) {
        m_tree->clearSelection();
    } else {
        m_tree->setCurrentItem(row);
        m_userScrolled = false;
        m_tree->scrollToItem(row);
    }
    m_updating = false;
}

int FolderTreePanel::readableWidth() const
{
    // Folder names are mostly up to about this many characters long; longer ones may be cut.
    constexpr int usualName = 24;
    constexpr int longName = 40;
    const QFontMetrics metrics = m_tree->fontMetrics();
    const QTreeWidgetItem* row = m_tree->currentItem();
    int depth = m_tree->rootIsDecorated() ? 1 : 0;
    for (const QTreeWidgetItem* up = row ? row->parent() : nullptr; up; up = up->parent())
        ++depth;
    const int name = row ? metrics.horizontalAdvance(row->text(0)) : 0;
    const int text = std::clamp(name, metrics.averageCharWidth() * usualName,
                                metrics.averageCharWidth() * longName);
    const QStyle* style = m_tree->style();
    const int icon = m_tree->iconSize().isValid() ? m_tree->iconSize().width()
                                                  : style->pixelMetric(QStyle::PM_SmallIconSize);
    const int itemMargins = 4 * style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_tree);
    return depth * m_tree->indentation() + icon + itemMargins + text + 2 * m_tree->frameWidth()
        + style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree);
}

void FolderTreePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Scrolling does nothing before the tree has its size: the shown folder's row comes
    // into sight once the tree shows.
    QPointer<QTreeWidget> tree = m_tree;
    QTimer::singleShot(0, this, [tree] {
        if (!tree || !tree->currentItem())
            return;
        for (QTreeWidgetItem* up = tree->currentItem()->parent(); up; up = up->parent())
            up->setExpanded(true);
        tree->scrollToItem(tree->currentItem(), QAbstractItemView::PositionAtCenter);
    });
}

void FolderTreePanel::keepCurrentInView(QTreeWidgetItem*)
{
    // Rows filled in around the shown folder's row move it: bring it back into sight once
    // the listings of this turn are in, unless the user has scrolled since it was shown.
    if (m_userScrolled || m_scrollPending)
        return;
    m_scrollPending = true;
    QTimer::singleShot(0, this, [this] {
        m_scrollPending = false;
        if (!m_userScrolled && m_tree->currentItem())
            m_tree->scrollToItem(m_tree->currentItem());
    });
}

void FolderTreePanel::rowSelected()
{
    if (m_updating)
        return;
    const QList<QTreeWidgetItem*> rows = m_tree->selectedItems();
    if (rows.size() != 1)
        return;
    if (const auto folder = folderOf(rows.front()))
        m_panel.showFolder(true, *folder);
}

} // namespace Kelvane::Tree
