/*
 * Shows a manager's preference nodes as a tree beside a stack of pages. A change of the current
 * tree item leads to showItem, which finds the node, builds its page and control if needed and
 * brings them to the front. OK and Cancel ask the created pages in tree order, and the dialog
 * stays open when one refuses. Closing or destroying the dialog releases the nodes' resources
 * once; later selection changes then do nothing.
 */
#include "preferencedialog.h"

#include "preferencemanager.h"
#include "preferencenode.h"
#include "preferencepage.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Kelvane::Workbench {

PreferenceDialog::PreferenceDialog(QWidget* parent, PreferenceManager& manager)
    : QDialog(parent)
    , m_manager(manager)
    , m_tree(new QTreeWidget(this))
    , m_title(new QLabel(this))
    , m_pages(new QStackedWidget(this))
{
    setWindowTitle(tr("Preferences"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    auto* pageSide = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(pageSide);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_title);
    pageLayout->addWidget(m_pages, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_tree);
    splitter->addWidget(pageSide);
    // The window's growth goes to the pages; the tree keeps the width of its labels.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PreferenceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PreferenceDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    addItems(nullptr, m_manager.getRootSubNodes());
    // Expanded before the width is measured below, so that nested labels count too.
    m_tree->expandAll();
    // Connected after the tree is filled, so that filling it creates no page; selecting the first
    // item below shows the first one.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { showItem(current); });
    m_tree->resizeColumnToContents(0);
    // Leaves room for a vertical scroll bar, so that its appearance does not cover the labels.
    const int treeWidth = m_tree->columnWidth(0) + 2 * m_tree->frameWidth()
        + m_tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_tree->setMinimumWidth(treeWidth);
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    resize(INITIAL_SIZE);
    // A tree of 250 leaves 650 of the 900 for the pages; one of 950 would leave -50, which max
    // raises to 1.
    splitter->setSizes({treeWidth, std::max(1, INITIAL_SIZE.width() - treeWidth)});
}

PreferenceDialog::~PreferenceDialog()
{
    // For a dialog destroyed without passing through done; otherwise this returns at once.
    disposeResources();
}

void PreferenceDialog::showNode(PreferenceNode* node)
{
    // The map is keyed by item, so a node needs a scan. An unknown node leaves the selection as it
    // is.
    for (const auto& [item, itemNode] : m_nodes) {
        if (itemNode == node) {
            m_tree->setCurrentItem(item);
            return;
        }
    }
}

PreferenceNode* PreferenceDialog::currentNode() const
{
    const auto found = m_nodes.find(m_tree->currentItem());
    return found == m_nodes.end() ? nullptr : found->second;
}

void PreferenceDialog::accept()
{
    for (PreferenceNode* node : createdNodes()) {
        // Pages before a refusing one have already run performOk and are asked again at the next
        // OK, so it must bear repeated calls.
        if (!node->getPage()->performOk())
            return;
    }
    // Ends in the virtual done, whose override releases the resources.
    QDialog::accept();
}

void PreferenceDialog::reject()
{
    // Escape and the window's close button also arrive here, so a page can refuse those too.
    for (PreferenceNode* node : createdNodes()) {
        if (!node->getPage()->performCancel())
            return;
    }
    QDialog::reject();
}

void PreferenceDialog::done(int result)
{
    // Hides the dialog and emits its result signals first, so directly connected slots run before
    // the pages' resources go.
    QDialog::done(result);
    disposeResources();
}

void PreferenceDialog::addItems(QTreeWidgetItem* parentItem,
                                const std::vector<PreferenceNode*>& nodes)
{
    for (PreferenceNode* node : nodes) {
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(m_tree);
        item->setText(0, node->getLabelText());
        item->setIcon(0, node->getLabelImage());
        m_nodes.emplace(item, node);
        addItems(item, node->getSubNodes());
    }
}

void PreferenceDialog::showItem(QTreeWidgetItem* item)
{
    // A null item, as when the selection is cleared, is not in the map and ends here.
    const auto found = m_nodes.find(item);
    if (found == m_nodes.end() || m_disposed)
        return;
    PreferenceNode* node = found->second;
    if (!node->getPage())
        node->createPage();
    PreferencePage* page = node->getPage();
    if (!page)
        return;
    // Null for a node not shown before, whose entry is added here, and for a control destroyed
    // since; both get a new control.
    QWidget* control = m_controls[node].data();
    if (!control) {
        // A page larger than the room scrolls: it neither pushes the tree aside nor cuts
        // its fields off.
        auto* scroller = new QScrollArea(m_pages);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        control = page->createControl(scroller);
        scroller->setWidget(control);
        m_controls[node] = control;
        m_pages->addWidget(scroller);
    }
    m_title->setText(page->getTitle().isEmpty() ? node->getLabelText() : page->getTitle());
    // The stack holds scroll areas, and setWidget puts the control inside the area's viewport. The
    // walk goes up from the control to the ancestor that is a direct child of the stack.
    for (QWidget* shown = control; shown; shown = shown->parentWidget()) {
        if (shown->parentWidget() == m_pages) {
            m_pages->setCurrentWidget(shown);
            break;
        }
    }
}

std::vector<PreferenceNode*> PreferenceDialog::createdNodes() const
{
    // In tree order, so that pages are asked in the order the user sees them.
    std::vector<PreferenceNode*> nodes;
    for (PreferenceNode* node : m_manager.getElementsPreOrder()) {
        const auto control = m_controls.find(node);
        // showItem may have left a null entry, and a page without a live control is not asked.
        if (control != m_controls.end() && control->second && node->getPage())
            nodes.push_back(node);
    }
    return nodes;
}

void PreferenceDialog::disposeResources()
{
    if (m_disposed)
        return;
    // Set first, so that a selection change or second call during the release does nothing. It is
    // not reset, so the dialog shows no pages after closing.
    m_disposed = true;
    m_controls.clear();
    for (PreferenceNode* node : m_manager.getElementsPreOrder())
        node->disposeResources();
}

} // namespace Kelvane::Workbench
